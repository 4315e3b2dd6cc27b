target_link_libraries(hex_bench PRIVATE tavrik::shared)
