target_link_libraries(drawing_element_fuzz PRIVATE tavrik::core)
