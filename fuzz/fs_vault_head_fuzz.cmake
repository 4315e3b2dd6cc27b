target_link_libraries(fs_vault_head_fuzz PRIVATE tavrik::fs)
