target_link_libraries(vault_tree_bench PRIVATE tavrik::core)
