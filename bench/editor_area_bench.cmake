target_link_libraries(editor_area_bench PRIVATE tavrik::app)
