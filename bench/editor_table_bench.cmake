target_link_libraries(editor_table_bench PRIVATE tavrik::editor)
