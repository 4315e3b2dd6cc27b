target_link_libraries(spell_bench PRIVATE tavrik::spell)
