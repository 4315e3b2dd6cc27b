target_link_libraries(markdown_parse_fuzz PRIVATE tavrik::core)
