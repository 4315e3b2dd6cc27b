target_link_libraries(perf_bench PRIVATE tavrik::perf)
