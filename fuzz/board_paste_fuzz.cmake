target_link_libraries(board_paste_fuzz PRIVATE tavrik::editor)
