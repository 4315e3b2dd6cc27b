target_link_libraries(ico_fuzz PRIVATE tavrik::ui)
