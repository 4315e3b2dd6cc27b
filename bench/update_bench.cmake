target_link_libraries(${bench} PRIVATE tavrik::update tavrik::core)
target_sources(${bench} PRIVATE ${TAVRIK_BENCH_SOURCE_DIR_SOURCE})
