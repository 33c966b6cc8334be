gs_benchmark(bench_key_value_store
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeyValueStoreBench.cpp
    DEPS platform_device)
