target_link_libraries(layout_text_fuzz PRIVATE tavrik::app)
