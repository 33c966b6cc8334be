gs_benchmark(bench_ui_outline
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiOutlineBench.cpp ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
    DEPS ui platform_app)
