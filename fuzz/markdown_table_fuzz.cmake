target_link_libraries(markdown_table_fuzz PRIVATE tavrik::core)
