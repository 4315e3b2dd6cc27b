target_link_libraries(view_part_fuzz PRIVATE tavrik::ui)
