target_link_libraries(window_regions_bench PRIVATE tavrik::app)
target_compile_definitions(window_regions_bench PRIVATE TAVRIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
