target_link_libraries(shell_chrome_bench PRIVATE tavrik::ui)
