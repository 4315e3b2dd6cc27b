target_link_libraries(editor_frame_bench PRIVATE tavrik::editor)
