target_link_libraries(avif_container_fuzz PRIVATE tavrik::ui)
