target_link_libraries(hex_fuzz PRIVATE tavrik::shared)
