target_link_libraries(zip_bench PRIVATE tavrik::core)
