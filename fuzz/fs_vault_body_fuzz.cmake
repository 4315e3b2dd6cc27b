target_link_libraries(fs_vault_body_fuzz PRIVATE tavrik::fs)
