target_link_libraries(vault_order_fuzz PRIVATE tavrik::core)
