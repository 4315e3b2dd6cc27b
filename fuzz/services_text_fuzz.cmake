target_link_libraries(services_text_fuzz PRIVATE tavrik::core)
