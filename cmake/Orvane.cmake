# Helpers that keep each folder's build description short: a library or a test
# executable is made from every source file of its folder.

# orvane_library(<target> [PUBLIC deps...] [PRIVATE deps...])
# Builds a static library from the .cpp/.h files of the calling folder.
function(orvane_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ORVANE_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# orvane_test(<target> [WIDGETS] [LIBS deps...] [LABELS labels...])
# Builds one GoogleTest executable from the .cpp files of the calling folder and
# registers its tests with CTest. WIDGETS gives the test a QApplication.
function(orvane_test target)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS;LABELS" ${ARGN})
  set(_main orvane_testsupport)
  if(ARG_WIDGETS)
    set(_main orvane_testsupport_widgets)
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${_sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE ${ORVANE_WARNINGS})
  target_compile_definitions(${target} PRIVATE
      ORVANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${_main} GTest::gtest GTest::gmock)
  set(_environment "QT_QPA_PLATFORM=offscreen")
  if(ORVANE_SANITIZE)
    list(APPEND _environment ${ORVANE_SANITIZER_ENVIRONMENT})
  endif()
  gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${_environment}" LABELS "${ARG_LABELS}")
endfunction()

# orvane_benchmark(<target> <sources...> LIBS deps...)
# A Google Benchmark executable. Benchmarks are built with the tests, never timed by them.
function(orvane_benchmark target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# orvane_fuzzer(<target> <sources...> LIBS deps...)
# A libFuzzer target; only built in a clang build with ORVANE_FUZZ=ON.
function(orvane_fuzzer target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZERS ${target})
endfunction()

# orvane_add_subdirectories()
# Adds every folder one or two levels below the calling folder that has a
# CMakeLists.txt, so a new part of the tree joins the build by itself.
function(orvane_add_subdirectories)
  file(GLOB _files LIST_DIRECTORIES true CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*/CMakeLists.txt)
  list(SORT _files)
  foreach(_file ${_files})
    get_filename_component(_dir ${_file} DIRECTORY)
    add_subdirectory(${_dir})
  endforeach()
endfunction()
