target_link_libraries(toml_document_fuzz PRIVATE tavrik::plugin)
