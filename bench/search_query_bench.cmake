target_link_libraries(search_query_bench PRIVATE tavrik::core)
