target_link_libraries(picture_decode_fuzz PRIVATE tavrik::ui)
