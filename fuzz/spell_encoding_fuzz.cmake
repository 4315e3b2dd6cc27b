target_link_libraries(spell_encoding_fuzz PRIVATE tavrik::spell)
