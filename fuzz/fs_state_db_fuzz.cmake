target_link_libraries(fs_state_db_fuzz PRIVATE tavrik::fs)
