# cmark-gfm is linked into this comparison only.
find_library(CMARK_GFM_LIBRARY NAMES cmark-gfm REQUIRED)
target_link_libraries(commonmark_bench PRIVATE tavrik::core ${CMARK_GFM_LIBRARY})
target_compile_definitions(commonmark_bench PRIVATE TAVRIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
