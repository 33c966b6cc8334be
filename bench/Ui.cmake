gs_benchmark(bench_ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiBench.cpp
    DEPS platform_ui)
