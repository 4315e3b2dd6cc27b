target_link_libraries(graph_bench PRIVATE tavrik::ui)
