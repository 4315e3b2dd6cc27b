target_link_libraries(appearance_icons_bench PRIVATE tavrik::ui)
