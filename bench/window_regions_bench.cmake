target_link_libraries(${bench} PRIVATE tavrik::app)
target_sources(${bench} PRIVATE ${TAVRIK_BENCH_SOURCE_DIR_SOURCE})
