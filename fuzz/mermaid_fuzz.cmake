target_link_libraries(mermaid_fuzz PRIVATE tavrik::ui)
