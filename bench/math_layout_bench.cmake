target_link_libraries(math_layout_bench PRIVATE tavrik::ui)
