# The layout text and the tree it reads are three files of app/process/tabs, built in here
# rather than linking the whole app.
foreach(file layout_text split_tree tab_groups)
  target_sources(layout_text_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/app/process/tabs/${file}.cpp)
endforeach()
target_include_directories(layout_text_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(layout_text_fuzz PRIVATE tavrik::dep::imgui)
