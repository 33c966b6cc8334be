gs_benchmark(physics_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics_bench.cpp
    DEPS platform_physics platform_engine)
