target_link_libraries(${bench} PRIVATE tavrik::update tavrik::core)
