target_link_libraries(property_specs_fuzz PRIVATE tavrik::ui)
