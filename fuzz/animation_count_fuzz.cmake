target_link_libraries(animation_count_fuzz PRIVATE tavrik::ui)
