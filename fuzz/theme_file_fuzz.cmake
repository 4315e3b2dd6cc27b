target_link_libraries(theme_file_fuzz PRIVATE tavrik::ui)
