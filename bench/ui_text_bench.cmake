target_link_libraries(ui_text_bench PRIVATE tavrik::ui)
