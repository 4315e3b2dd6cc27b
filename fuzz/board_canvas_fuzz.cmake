target_link_libraries(board_canvas_fuzz PRIVATE tavrik::core)
