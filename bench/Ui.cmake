gs_benchmark(bench_ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
    DEPS platform_ui)
