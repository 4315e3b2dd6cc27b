target_link_libraries(tags_and_links_fuzz PRIVATE tavrik::core)
