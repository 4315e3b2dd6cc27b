target_link_libraries(${bench} PRIVATE tavrik::remote)
# Its records share short names with other benchmarks' headers: compiled on its own.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/remote_bench.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
