target_link_libraries(ui_sidebar_bench PRIVATE tavrik::ui)
