target_link_libraries(editor_overview_bench PRIVATE tavrik::editor)
