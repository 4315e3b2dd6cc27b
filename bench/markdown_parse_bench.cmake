target_link_libraries(markdown_parse_bench PRIVATE tavrik::core)
