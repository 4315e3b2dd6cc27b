target_link_libraries(export_html_fuzz PRIVATE tavrik::core)
