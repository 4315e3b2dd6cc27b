target_link_libraries(plugin_package_bench PRIVATE tavrik::plugin)
