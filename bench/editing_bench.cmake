target_link_libraries(editing_bench PRIVATE tavrik::core)
