target_link_libraries(restore_undo_fuzz PRIVATE tavrik::core)
