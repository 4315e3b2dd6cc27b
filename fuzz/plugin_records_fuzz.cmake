target_link_libraries(plugin_records_fuzz PRIVATE tavrik::plugin)
