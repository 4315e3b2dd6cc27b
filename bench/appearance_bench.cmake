target_link_libraries(appearance_bench PRIVATE tavrik::ui)
