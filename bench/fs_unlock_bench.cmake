target_link_libraries(fs_unlock_bench PRIVATE tavrik::fs)
