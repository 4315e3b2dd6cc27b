target_link_libraries(vault_scan_bench PRIVATE tavrik::app)
