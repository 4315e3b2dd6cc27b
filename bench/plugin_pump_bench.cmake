target_link_libraries(${bench} PRIVATE tavrik::app)
# Built on its own: the application's headers bring names the benchmarks batched with it use.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/plugin_pump_bench.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
