target_link_libraries(editing_fuzz PRIVATE tavrik::core)
