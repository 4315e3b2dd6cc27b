target_link_libraries(logs_page_bench PRIVATE tavrik::ui)
