target_link_libraries(${bench} PRIVATE tavrik::app)
