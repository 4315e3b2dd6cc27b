target_link_libraries(demo_bench PRIVATE tavrik::app)
