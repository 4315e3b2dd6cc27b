target_link_libraries(avif_fuzz PRIVATE tavrik::ui)
