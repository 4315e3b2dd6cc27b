target_link_libraries(plugin_manifest_bench PRIVATE tavrik::plugin)
