target_link_libraries(fs_index_fuzz PRIVATE tavrik::fs)
