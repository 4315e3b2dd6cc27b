target_link_libraries(${bench} PRIVATE tavrik::remote tavrik::crdt)
