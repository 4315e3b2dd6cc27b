target_link_libraries(history_bench PRIVATE tavrik::core)
