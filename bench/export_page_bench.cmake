target_link_libraries(export_page_bench PRIVATE tavrik::core)
