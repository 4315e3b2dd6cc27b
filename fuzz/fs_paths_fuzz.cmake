target_link_libraries(fs_paths_fuzz PRIVATE tavrik::fs)
