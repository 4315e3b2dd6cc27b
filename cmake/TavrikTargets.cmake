# tavrik_library(<folder> [DEPS <targets>...])
#   One static library per top-level folder: tavrik_<folder>, from every .cpp below the folder
#   except its tests/. Headers are included from the repository root ("core/text/rope.h").
# Tests: every tests/*_test.cpp below the folder becomes its own GoogleTest program.
function(tavrik_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/tools/")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(target tavrik_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    # A folder with headers only (or nothing yet).
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  add_library(tavrik::${folder} ALIAS ${target})

  if(TAVRIK_TESTS)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    foreach(test_source ${tests})
      # core/document/tests/rope_test.cpp -> core_document_rope_test
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${test_source})
      string(REGEX REPLACE "\\.cpp$" "" rel ${rel})
      string(REPLACE "/tests/" "/" rel ${rel})
      string(REPLACE "/" "_" test_target ${rel})
      get_filename_component(test_dir ${test_source} DIRECTORY)
      add_executable(${test_target} ${test_source})
      target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${test_target} PRIVATE
        TAVRIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TAVRIK_TEST_DATA="${test_dir}/data")
      gtest_discover_tests(${test_target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${test_target}."
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${folder} ENVIRONMENT "TAVRIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endforeach()
  endif()
endfunction()
