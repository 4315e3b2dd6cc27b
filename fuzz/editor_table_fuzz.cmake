target_link_libraries(editor_table_fuzz PRIVATE tavrik::editor)
