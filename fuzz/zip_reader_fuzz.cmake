target_link_libraries(zip_reader_fuzz PRIVATE tavrik::core)
