target_link_libraries(settings_file_fuzz PRIVATE tavrik::ui)
