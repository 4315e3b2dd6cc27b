target_link_libraries(svg_motion_fuzz PRIVATE tavrik::ui)
