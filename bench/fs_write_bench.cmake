target_link_libraries(fs_write_bench PRIVATE tavrik::fs)
