target_link_libraries(script_vm_bench PRIVATE tavrik::script)
