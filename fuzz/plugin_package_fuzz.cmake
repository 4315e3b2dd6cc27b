target_link_libraries(plugin_package_fuzz PRIVATE tavrik::plugin)
