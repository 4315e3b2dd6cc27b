# cmark-gfm is linked into this comparison only.
find_library(CMARK_GFM_LIBRARY NAMES cmark-gfm REQUIRED)
target_link_libraries(${bench} PRIVATE tavrik::core ${CMARK_GFM_LIBRARY})
target_sources(${bench} PRIVATE ${TAVRIK_BENCH_SOURCE_DIR_SOURCE})
