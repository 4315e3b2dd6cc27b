target_link_libraries(commonmark_fuzz PRIVATE tavrik::core)
