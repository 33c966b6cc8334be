gs_benchmark(data_bench SOURCES data_bench.cpp DEPS platform_data platform_engine)
