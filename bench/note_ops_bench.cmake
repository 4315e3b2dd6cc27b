target_link_libraries(note_ops_bench PRIVATE tavrik::app)
