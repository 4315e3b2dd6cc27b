target_link_libraries(plugin_manifest_fuzz PRIVATE tavrik::plugin)
