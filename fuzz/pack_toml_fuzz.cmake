target_link_libraries(pack_toml_fuzz PRIVATE tavrik::ui)
