target_link_libraries(rope_bench PRIVATE tavrik::core)
