target_link_libraries(${bench} PRIVATE tavrik::remote)
target_sources(${bench} PRIVATE ${TAVRIK_BENCH_SOURCE_DIR_SOURCE})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/remote_backlog_bench.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
