target_link_libraries(index_body_fuzz PRIVATE tavrik::core)
