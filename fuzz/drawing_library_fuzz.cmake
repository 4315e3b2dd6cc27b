target_link_libraries(drawing_library_fuzz PRIVATE tavrik::core)
