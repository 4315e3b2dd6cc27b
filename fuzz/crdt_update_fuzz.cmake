target_link_libraries(crdt_update_fuzz PRIVATE tavrik::crdt)
