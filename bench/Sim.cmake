if(TARGET gunsight)
    gs_benchmark(bench_sim
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimBench.cpp
        DEPS nlohmann_json::nlohmann_json)
    target_compile_definitions(bench_sim PRIVATE GUNSIGHT_BINARY="$<TARGET_FILE:gunsight>")
    add_dependencies(bench_sim gunsight)
endif()
