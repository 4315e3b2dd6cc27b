target_sources(${bench} PRIVATE ${CMAKE_SOURCE_DIR}/ui/tools/gallery/gallery.cpp)
target_link_libraries(${bench} PRIVATE tavrik::ui)
