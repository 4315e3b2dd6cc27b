target_link_libraries(app_startup_bench PRIVATE tavrik::app)
