target_link_libraries(settings_bench PRIVATE tavrik::ui)
