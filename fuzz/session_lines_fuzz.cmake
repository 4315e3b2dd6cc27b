target_link_libraries(session_lines_fuzz PRIVATE tavrik::ui)
