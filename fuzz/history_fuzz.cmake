target_link_libraries(history_fuzz PRIVATE tavrik::core)
