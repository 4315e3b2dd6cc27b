target_link_libraries(typst_fuzz PRIVATE tavrik::ui)
