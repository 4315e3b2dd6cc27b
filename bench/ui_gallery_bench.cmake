target_sources(ui_gallery_bench PRIVATE ${CMAKE_SOURCE_DIR}/ui/tools/gallery/gallery.cpp)
target_link_libraries(ui_gallery_bench PRIVATE tavrik::ui)
