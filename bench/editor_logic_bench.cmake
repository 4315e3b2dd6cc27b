target_link_libraries(editor_logic_bench PRIVATE tavrik::editor)
