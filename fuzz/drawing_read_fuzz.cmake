target_link_libraries(drawing_read_fuzz PRIVATE tavrik::core)
