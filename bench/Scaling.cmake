if(TARGET gunsight)
    gs_benchmark(bench_scaling
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScalingBench.cpp
        DEPS nlohmann_json::nlohmann_json)
    target_compile_definitions(bench_scaling PRIVATE GUNSIGHT_BINARY="$<TARGET_FILE:gunsight>"
        GUNSIGHT_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources")
    add_dependencies(bench_scaling gunsight)
endif()
