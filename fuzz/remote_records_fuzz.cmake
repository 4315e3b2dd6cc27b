target_link_libraries(${name} PRIVATE tavrik::remote)
