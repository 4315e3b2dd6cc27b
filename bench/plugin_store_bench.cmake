target_link_libraries(plugin_store_bench PRIVATE tavrik::plugin)
