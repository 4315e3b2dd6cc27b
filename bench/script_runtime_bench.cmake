target_link_libraries(script_runtime_bench PRIVATE tavrik::script)
