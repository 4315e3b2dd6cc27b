# Tree-sitter grammars for code highlighting, compiled from the pinned npm packages that
# scripts/setup installs (never copied into the repository), and their query files embedded
# into one generated source at build time.
set(TAVRIK_GRAMMAR_ROOT ${CMAKE_SOURCE_DIR}/third_party/npm/node_modules)

# name | package folder below node_modules
set(TAVRIK_GRAMMARS
  "rust|tree-sitter-rust"
  "python|tree-sitter-python"
  "bash|tree-sitter-bash"
  "javascript|tree-sitter-javascript"
  "typescript|tree-sitter-typescript/typescript"
  "tsx|tree-sitter-typescript/tsx"
  "json|tree-sitter-json"
  "c|tree-sitter-c"
  "cpp|tree-sitter-cpp"
  "go|tree-sitter-go"
  "toml|@tree-sitter-grammars/tree-sitter-toml"
  "yaml|@tree-sitter-grammars/tree-sitter-yaml"
  "zig|@tree-sitter-grammars/tree-sitter-zig")

# name | query file below node_modules
set(TAVRIK_GRAMMAR_QUERIES
  "rust_highlights|tree-sitter-rust/queries/highlights.scm"
  "rust_injections|tree-sitter-rust/queries/injections.scm"
  "python_highlights|tree-sitter-python/queries/highlights.scm"
  "javascript_highlights|tree-sitter-javascript/queries/highlights.scm"
  "javascript_jsx_highlights|tree-sitter-javascript/queries/highlights-jsx.scm"
  "javascript_locals|tree-sitter-javascript/queries/locals.scm"
  "typescript_highlights|tree-sitter-typescript/queries/highlights.scm"
  "typescript_locals|tree-sitter-typescript/queries/locals.scm"
  "json_highlights|tree-sitter-json/queries/highlights.scm"
  "toml_highlights|@tree-sitter-grammars/tree-sitter-toml/queries/highlights.scm"
  "bash_highlights|tree-sitter-bash/queries/highlights.scm"
  "c_highlights|tree-sitter-c/queries/highlights.scm"
  "cpp_highlights|tree-sitter-cpp/queries/highlights.scm"
  "go_highlights|tree-sitter-go/queries/highlights.scm"
  "zig_highlights|@tree-sitter-grammars/tree-sitter-zig/queries/highlights.scm"
  "yaml_highlights|@tree-sitter-grammars/tree-sitter-yaml/queries/highlights.scm")

function(tavrik_grammars target)
  set(missing "")
  set(objects "")
  foreach(entry IN LISTS TAVRIK_GRAMMARS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 folder)
    set(src ${TAVRIK_GRAMMAR_ROOT}/${folder}/src)
    if(NOT EXISTS ${src}/parser.c)
      list(APPEND missing ${folder})
      continue()
    endif()
    file(STRINGS ${src}/parser.c version_line REGEX "^#define LANGUAGE_VERSION ")
    string(REGEX REPLACE "^#define LANGUAGE_VERSION +([0-9]+).*" "\\1" version "${version_line}")
    if(NOT version STREQUAL "13" AND NOT version STREQUAL "14")
      message(FATAL_ERROR "tree-sitter grammar ${folder} is language version '${version}'; "
                          "tree-sitter 0.20.7 loads versions 13 and 14 only: install the versions "
                          "pinned in scripts/setup")
    endif()
    set(sources ${src}/parser.c)
    if(EXISTS ${src}/scanner.c)
      list(APPEND sources ${src}/scanner.c)
    endif()
    add_library(tavrik_grammar_${name} OBJECT ${sources})
    # The grammar's own src/ first, for its tree_sitter/parser.h.
    target_include_directories(tavrik_grammar_${name} BEFORE PRIVATE ${src})
    # Generated parser tables: built optimised and without sanitizers, so that the highlight
    # oracle can link the same objects.
    target_compile_options(tavrik_grammar_${name} PRIVATE -w -O2 -fno-sanitize=all)
    set_target_properties(tavrik_grammar_${name} PROPERTIES C_STANDARD 11 POSITION_INDEPENDENT_CODE ON)
    list(APPEND objects $<TARGET_OBJECTS:tavrik_grammar_${name}>)
  endforeach()
  if(missing)
    message(FATAL_ERROR "tree-sitter grammar sources are missing (${missing}): run scripts/setup")
  endif()

  set(generated ${CMAKE_CURRENT_BINARY_DIR}/grammar_queries.cpp)
  set(query_files "")
  foreach(entry IN LISTS TAVRIK_GRAMMAR_QUERIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 file)
    list(APPEND query_files ${TAVRIK_GRAMMAR_ROOT}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DROOT=${TAVRIK_GRAMMAR_ROOT} "-DQUERIES=${TAVRIK_GRAMMAR_QUERIES}"
            -DOUT=${generated} -P ${CMAKE_SOURCE_DIR}/cmake/embed_queries.cmake
    DEPENDS ${query_files} ${CMAKE_SOURCE_DIR}/cmake/embed_queries.cmake
    COMMENT "Embedding the grammars' highlight queries"
    VERBATIM)
  add_library(tavrik_grammars STATIC ${objects})
  set_target_properties(tavrik_grammars PROPERTIES LINKER_LANGUAGE C)
  add_library(tavrik_grammar_queries STATIC ${generated})
  target_link_libraries(${target} PRIVATE tavrik_grammars tavrik_grammar_queries tavrik::dep::tree_sitter)

  # The tree-sitter highlight library as an oracle for the tests, built offline from Debian's
  # Rust sources against the same grammar objects.
  find_program(TAVRIK_CARGO cargo)
  set(oracle_dir ${CMAKE_SOURCE_DIR}/editor/code/tools/highlight_oracle)
  if(TAVRIK_TESTS AND TAVRIK_CARGO AND EXISTS /usr/share/cargo/registry/tree-sitter-highlight-0.20.1)
    set(oracle_out ${CMAKE_CURRENT_BINARY_DIR}/highlight_oracle/release/highlight_oracle)
    add_custom_command(
      OUTPUT ${oracle_out}
      COMMAND ${CMAKE_COMMAND} -E env TAVRIK_GRAMMAR_LIB_DIR=$<TARGET_FILE_DIR:tavrik_grammars>
              CARGO_TARGET_DIR=${CMAKE_CURRENT_BINARY_DIR}/highlight_oracle
              CARGO_HOME=${CMAKE_CURRENT_BINARY_DIR}/highlight_oracle/cargo-home
              ${TAVRIK_CARGO} build --quiet --release --offline --locked
      WORKING_DIRECTORY ${oracle_dir}
      DEPENDS tavrik_grammars ${oracle_dir}/src/main.rs ${oracle_dir}/Cargo.toml ${oracle_dir}/build.rs
      COMMENT "Building the highlight oracle"
      VERBATIM)
    add_custom_target(tavrik_highlight_oracle ALL DEPENDS ${oracle_out})
  endif()
endfunction()
