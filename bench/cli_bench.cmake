target_link_libraries(cli_bench PRIVATE tavrik::app)
