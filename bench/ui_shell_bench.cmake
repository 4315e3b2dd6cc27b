target_link_libraries(ui_shell_bench PRIVATE tavrik::ui)
