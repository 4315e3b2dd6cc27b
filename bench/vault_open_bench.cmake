target_link_libraries(vault_open_bench PRIVATE tavrik::app)
