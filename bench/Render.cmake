if(TARGET platform_render_gl)
    gs_benchmark(bench_render
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp
        DEPS platform_render_gl platform_app platform_ui)
endif()
