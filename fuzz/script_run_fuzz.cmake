target_link_libraries(script_run_fuzz PRIVATE tavrik::script)
