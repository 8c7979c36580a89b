# Run by ctest (see TestSuites.cmake): asks ${program} for its suites and writes ${list_file}, one test
# per suite with ${properties}. A suite line of --gtest_list_tests starts in the first column and ends
# with a dot, before an optional "# TypeParam = ..." comment; case lines are indented.
execute_process(
  COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_dir}"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${output}\n${errors}")
endif()

set(script "")
string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n]*\\." suites "${output}")
foreach(suite IN LISTS suites)
  string(STRIP "${suite}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  string(APPEND script
    "add_test([==[${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] ${properties})\n")
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${program} lists no test suites:\n${output}")
endif()
file(WRITE "${list_file}" "${script}")
