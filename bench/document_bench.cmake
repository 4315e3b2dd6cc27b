target_link_libraries(document_bench PRIVATE tavrik::core)
