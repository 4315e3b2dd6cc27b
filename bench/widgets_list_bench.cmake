target_link_libraries(widgets_list_bench PRIVATE tavrik::ui)
