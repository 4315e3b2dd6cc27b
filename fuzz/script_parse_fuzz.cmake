target_link_libraries(script_parse_fuzz PRIVATE tavrik::script)
