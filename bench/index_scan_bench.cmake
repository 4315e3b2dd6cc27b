target_link_libraries(index_scan_bench PRIVATE tavrik::core)
