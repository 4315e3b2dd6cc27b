# tavrik_library(<folder> [DEPS <targets>...] [TEST_DEPS <targets>...])
#   One library per top-level folder: tavrik_<folder>, from every .cpp below the folder except
#   its tests/; static, or shared with TAVRIK_SHARED_LIBS. Headers are included from the repository root ("core/text/rope.h").
# Tests: the tests/*_test.cpp files below each second-level folder (core/search, app/frame) make one
#   GoogleTest program, <folder>_<subfolder>_tests; those of the library's own tests/, <folder>_tests.
#
# Precompiled headers (TAVRIK_PCH): libraries share one of cmake/pch/std.h, and test programs
# one of it plus GoogleTest; a library with a cmake/pch/<folder>.h of its own precompiles that
# instead, for itself and for its tests. A cmake/pch/<folder>_tests.h is precompiled for the
# folder's tests in place of its <folder>.h: project headers that most of them include, so a
# change to one rebuilds those tests (as it would anyway) and not the library.

# tavrik_pch_holder(<name> [LINK <targets>...] HEADERS <headers>...): an object library that
# only builds a precompiled header, for targets to share with
# target_precompile_headers(REUSE_FROM).
function(tavrik_pch_holder name)
  cmake_parse_arguments(ARG "" "" "LINK;HEADERS" ${ARGN})
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Holds the precompiled header that ${name} shares.\n")
  endif()
  add_library(${name} OBJECT ${stub})
  # Threads::Threads: every library's files are built with its -pthread (_REENTRANT), and a
  # precompiled header is used only with the same macros.
  target_link_libraries(${name} PRIVATE ${ARG_LINK} Threads::Threads)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Gives <target> its precompiled header and sets <test_pch_out> to the holder its tests reuse.
function(tavrik_library_pch target folder test_libs test_pch_out)
  set(std_header ${CMAKE_SOURCE_DIR}/cmake/pch/std.h)
  set(own_header ${CMAKE_SOURCE_DIR}/cmake/pch/${folder}.h)
  set(tests_header ${CMAKE_SOURCE_DIR}/cmake/pch/${folder}_tests.h)
  set(test_headers <gtest/gtest.h>)
  get_target_property(type ${target} TYPE)
  if(EXISTS ${own_header})
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_precompile_headers(${target} PRIVATE ${own_header})
    endif()
    set(test_pch ${target}_test_pch)
    set(test_own_header ${own_header})
    if(EXISTS ${tests_header})
      set(test_own_header ${tests_header})
    endif()
    if(TAVRIK_TESTS)
      tavrik_pch_holder(${test_pch} LINK ${test_libs} HEADERS ${test_own_header} ${test_headers})
    endif()
  else()
    if(NOT TARGET tavrik_std_pch)
      tavrik_pch_holder(tavrik_std_pch HEADERS ${std_header})
      if(TAVRIK_TESTS)
        tavrik_pch_holder(tavrik_test_pch LINK GTest::gtest HEADERS ${std_header} ${test_headers})
      endif()
    endif()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_precompile_headers(${target} REUSE_FROM tavrik_std_pch)
    endif()
    set(test_pch tavrik_test_pch)
  endif()
  set(${test_pch_out} ${test_pch} PARENT_SCOPE)
endfunction()

# main() for the tests: it enters the checkout, so the paths tests are given are relative to it
# and their objects are the same in every clone (a compiler cache shares them).
function(tavrik_test_main_library)
  if(NOT TARGET tavrik_test_main)
    add_library(tavrik_test_main STATIC ${CMAKE_SOURCE_DIR}/cmake/testing/test_main.cpp)
    target_link_libraries(tavrik_test_main PUBLIC GTest::gtest Threads::Threads tavrik_shared)
    target_compile_definitions(tavrik_test_main PRIVATE TAVRIK_CHECKOUT="${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# Unity builds (TAVRIK_UNITY): a target's files are compiled a batch at a time, each batch one
# translation unit, so the headers they share are parsed and instantiated once a batch rather
# than once a file. Names private to a file (an anonymous namespace, static) therefore share a
# scope with the other files of its batch, and must not repeat within a library or a tests/
# folder. TAVRIK_UNITY_FOLDERS limits unity builds to some top-level folders (all when empty).
function(tavrik_unity target folder batch)
  if(NOT TAVRIK_UNITY)
    return()
  endif()
  if(TAVRIK_UNITY_FOLDERS AND NOT folder IN_LIST TAVRIK_UNITY_FOLDERS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

function(tavrik_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/tools/")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # The fuzz build compiles only the files fuzz/libraries.cmake names, where it names a library's.
  if(TAVRIK_FUZZ AND DEFINED TAVRIK_FUZZ_FILES_${folder})
    list(TRANSFORM TAVRIK_FUZZ_FILES_${folder} PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  endif()
  set(target tavrik_${folder})
  if(sources)
    if(TAVRIK_SHARED_LIBS)
      add_library(${target} SHARED ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
    # TAVRIK_UNITY_LIBRARY_BATCH_<folder>, when set, is that library's own batch size.
    set(batch ${TAVRIK_UNITY_LIBRARY_BATCH})
    if(TAVRIK_UNITY_LIBRARY_BATCH_${folder})
      set(batch ${TAVRIK_UNITY_LIBRARY_BATCH_${folder}})
    endif()
    tavrik_unity(${target} ${folder} ${batch})
  else()
    # A folder with headers only (or nothing yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  add_library(tavrik::${folder} ALIAS ${target})

  set(test_libs ${target} ${ARG_TEST_DEPS} tavrik_test_main GTest::gtest GTest::gmock)
  if(TAVRIK_PCH)
    tavrik_library_pch(${target} ${folder} "${test_libs}" test_pch)
  endif()

  if(TAVRIK_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    if(tests)
      tavrik_test_main_library()
    endif()
    # One program per second-level folder: app/frame/regions/tests and app/frame/stages/tests
    # both go into app_frame_tests, core/search/tests makes core_search_tests and a library's own
    # tests/ makes <folder>_tests. Each link of a sanitized program copies the libraries, so
    # fewer programs are fewer long links and less disk. CTest still runs each test case on its
    # own, in its own process.
    set(test_dirs "")
    foreach(test_source ${tests})
      get_filename_component(test_dir ${test_source} DIRECTORY)
      list(APPEND test_dirs ${test_dir})
    endforeach()
    list(REMOVE_DUPLICATES test_dirs)
    set(test_targets "")
    foreach(test_dir ${test_dirs})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${test_dir})
      # app/frame/regions/tests -> app_frame_tests; app/tests -> app_tests
      string(REGEX REPLACE "/tests$" "" owner ${rel})
      string(REGEX MATCH "^[^/]+(/[^/]+)?" owner ${owner})
      string(REPLACE "/" "_" test_target ${owner}_tests)
      if(NOT test_target IN_LIST test_targets)
        list(APPEND test_targets ${test_target})
        set(parts_${test_target} "")
      endif()
      list(APPEND parts_${test_target} ${test_dir})
    endforeach()
    foreach(test_target ${test_targets})
      add_executable(${test_target})
      set(object_libraries "")
      foreach(test_dir ${parts_${test_target}})
        set(test_sources "")
        foreach(test_source ${tests})
          get_filename_component(source_dir ${test_source} DIRECTORY)
          if(source_dir STREQUAL test_dir)
            list(APPEND test_sources ${test_source})
          endif()
        endforeach()
        # The files of the second-level folder's own tests/ are the program's; those of each
        # tests/ folder further down compile as an object library named after the folder
        # (app/frame/regions/tests -> app_frame_regions_tests), with its own data folder and
        # its own unity batches, and are linked in.
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${test_dir})
        string(REPLACE "/" "_" part ${rel})
        if(part STREQUAL test_target)
          target_sources(${test_target} PRIVATE ${test_sources})
        else()
          add_library(${part} OBJECT ${test_sources})
          list(APPEND object_libraries ${part})
          target_sources(${test_target} PRIVATE $<TARGET_OBJECTS:${part}>)
        endif()
        tavrik_unity(${part} ${folder} ${TAVRIK_UNITY_TEST_BATCH})
        if(NOT TAVRIK_TESTS_IN_ALL)
          set_target_properties(${part} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
        target_link_libraries(${part} PRIVATE ${test_libs})
        if(TAVRIK_PCH)
          target_precompile_headers(${part} REUSE_FROM ${test_pch})
        endif()
        # Tests run in the checkout, whose absolute path their main() puts in the environment
        # (cmake/testing/test_main.cpp): no absolute path goes on the compile line.
        file(RELATIVE_PATH data_rel ${CMAKE_SOURCE_DIR} ${test_dir}/data)
        # On the target, not its files: a file with compile definitions of its own is left out
        # of unity batches.
        target_compile_definitions(${part} PRIVATE
          "TAVRIK_SOURCE_DIR=std::getenv(\"TAVRIK_SOURCE_DIR\")" TAVRIK_TEST_DATA="${data_rel}")
      endforeach()
      # "<program> <path> <object libraries>...", for scripts/test to build, run and delete.
      list(JOIN object_libraries " " object_list)
      set_property(GLOBAL APPEND PROPERTY TAVRIK_TEST_PROGRAMS
        "${test_target} $<TARGET_FILE:${test_target}> ${object_list}")
      if(NOT TAVRIK_TESTS_IN_ALL)
        set_target_properties(${test_target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
      target_link_libraries(${test_target} PRIVATE ${test_libs})
      if(NOT TAVRIK_COMPRESS_TEST_DEBUG)
        target_link_options(${test_target} PRIVATE -Wl,--compress-debug-sections=none)
      endif()
      # Listing a big sanitized program's tests takes seconds on a busy machine: more than the
      # default five.
      gtest_discover_tests(${test_target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        TEST_PREFIX "${test_target}."
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${folder} ENVIRONMENT "TAVRIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
  endif()
endfunction()

# tavrik_tools(<program> LINK <targets>... TOOLS <name> <source> [<name> <source>]...)
#   Tool programs (the window probes the tests drive) as one program: each links every library
#   statically, and a sanitized build would otherwise hold a copy of them all per tool. Each
#   tool's source defines <name>_main(argc, argv) in place of main; <program> runs the one its
#   own file name names, and ${CMAKE_CURRENT_BINARY_DIR}/<name> is a link to it.
function(tavrik_tools program)
  cmake_parse_arguments(ARG "" "" "LINK;TOOLS" ${ARGN})
  set(sources "")
  set(declarations "")
  set(rows "")
  set(names "")
  list(LENGTH ARG_TOOLS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARG_TOOLS ${i} name)
    list(GET ARG_TOOLS ${j} source)
    list(APPEND sources ${source})
    list(APPEND names ${name})
    string(APPEND declarations "int ${name}_main(int argc, char** argv);\n")
    string(APPEND rows "    {\"${name}\", ${name}_main},\n")
  endforeach()
  set(dispatch ${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp)
  file(GENERATE OUTPUT ${dispatch} CONTENT "// Made by tavrik_tools: runs the tool that the program's file name names.
#include <cstdio>
#include <string_view>

${declarations}
namespace {
struct Tool {
    std::string_view name;
    int (*run)(int, char**);
};
constexpr Tool kTools[] = {
${rows}};
}  // namespace

int main(int argc, char** argv) {
    std::string_view self = argc > 0 ? argv[0] : \"\";
    if (const auto slash = self.rfind('/'); slash != std::string_view::npos) self.remove_prefix(slash + 1);
    for (const Tool& tool : kTools) {
        if (tool.name == self) return tool.run(argc, argv);
    }
    std::fprintf(stderr, \"${program}: run as one of its links:\");
    for (const Tool& tool : kTools) std::fprintf(stderr, \" %.*s\", static_cast<int>(tool.name.size()), tool.name.data());
    std::fprintf(stderr, \"\\n\");
    return 2;
}
")
  add_executable(${program} ${sources} ${dispatch})
  target_link_libraries(${program} PRIVATE ${ARG_LINK})
  foreach(name ${names})
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endforeach()
endfunction()
