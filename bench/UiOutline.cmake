gs_benchmark(bench_ui_outline
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiOutlineBench.cpp
    DEPS ui platform_app)
