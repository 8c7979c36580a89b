# One ctest test per GoogleTest suite of a program, found when ctest runs (as gtest_discover_tests'
# PRE_TEST mode finds cases). A test per case starts the program once per case: under the sanitizers a
# start costs 0.2 to 0.5 s, more than most cases, and made up most of ./test.sh's testing time on two
# cores. A suite's cases share one process, as they do when the program is run by hand.
set(VANTREL_LIST_SUITES "${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake")

# vantrel_add_suites(<target> PROPERTIES <test properties>...)
function(vantrel_add_suites target)
  cmake_parse_arguments(arg "" "" "PROPERTIES" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(NOT EXISTS \"\${program}\")
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\")
    set(properties [==[${arg_PROPERTIES}]==])
    set(working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    include([==[${VANTREL_LIST_SUITES}]==])
  endif()
  include(\"\${list_file}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
