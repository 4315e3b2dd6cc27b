target_link_libraries(editor_layout_bench PRIVATE tavrik::editor)
