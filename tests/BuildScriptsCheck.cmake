cmake_minimum_required(VERSION 3.25)
# Builds a two-source project with the build's own scripts (the glob patterns, the compiler cache, the
# unity batches) in a source root whose path holds characters that patterns treat as operators, and checks
# that its sources are found there and batched and that the compiler cache is run without settings of the
# user's cache; then configures this tree itself, and checks its layers, from such a root. Run by ctest:
#   cmake -DSOURCE_DIR=<this tree> -DWORK_DIR=<a scratch folder> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<its program> -DCXX_COMPILER=<compiler> -P tests/BuildScriptsCheck.cmake
foreach(variable IN ITEMS SOURCE_DIR WORK_DIR GENERATOR MAKE_PROGRAM CXX_COMPILER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "BuildScriptsCheck.cmake needs -D${variable}=...")
  endif()
endforeach()

set(root "${WORK_DIR}/a (b) [c]/c++/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${root}")
file(WRITE "${root}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(Probe LANGUAGES CXX)
include([==[${SOURCE_DIR}/scripts/CompilerCache.cmake]==])
include([==[${SOURCE_DIR}/scripts/GlobPattern.cmake]==])
vantrel_glob_literal(here \${CMAKE_CURRENT_SOURCE_DIR})
file(GLOB sources CONFIGURE_DEPENDS \${here}/Sources/*.cpp)
add_library(probe STATIC \${sources})
include([==[${SOURCE_DIR}/scripts/UnityBatches.cmake]==])
vantrel_unity_batches()
")
file(WRITE "${root}/Sources/one.cpp" "int one() { return 1; }\n")
file(WRITE "${root}/Sources/two.cpp" "int two() { return 2; }\n")
# The folder that the root's brackets name as a pattern: a glob that reads them so finds this source.
file(WRITE "${WORK_DIR}/a (b) c/c++/src/Sources/neighbour.cpp" "#error the neighbouring folder was globbed\n")
# Stands in for ccache: notes the cache settings it is run with, then compiles.
set(seen "${WORK_DIR}/ccache-settings.txt")
file(WRITE "${WORK_DIR}/ccache" "#!/bin/sh\nenv | grep '^CCACHE_' >> '${seen}'\nexec \"$@\"\n")
file(CHMOD "${WORK_DIR}/ccache" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(failures "")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${root}" -B "${root}/build" -G "${GENERATOR}"
          "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_UNITY_BUILD=ON
          "-DVANTREL_CCACHE_PROGRAM=${WORK_DIR}/ccache"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "A source root at ${root} does not configure:\n${output}")
endif()

set(batch "${root}/build/CMakeFiles/probe.dir/Batches/batch_0.cpp")
if(NOT EXISTS "${batch}")
  list(APPEND failures "no unity batch was written under ${root}/build (${batch})")
else()
  file(READ "${batch}" text)
  foreach(source IN ITEMS Sources/one.cpp Sources/two.cpp)
    if(NOT text MATCHES "#include \"[./]*/${source}\"")
      list(APPEND failures "the batch does not include ${source}:\n${text}")
    endif()
  endforeach()
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${root}/build"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  list(APPEND failures "the probe does not build:\n${output}")
elseif(NOT EXISTS "${seen}")
  list(APPEND failures "the build did not compile through the compiler cache")
else()
  file(STRINGS "${seen}" settings)
  list(REMOVE_DUPLICATES settings)
  # How large the cache grows and where it lies are the user's (what the check itself runs with).
  foreach(setting IN LISTS settings)
    if(setting MATCHES "^(CCACHE_(MAXSIZE|MAXFILES|DIR|CONFIGPATH))=(.*)$")
      if(NOT "${CMAKE_MATCH_3}" STREQUAL "$ENV{${CMAKE_MATCH_1}}")
        list(APPEND failures "the build overrides the user's cache: ${setting}")
      endif()
    endif()
  endforeach()
  foreach(expected IN ITEMS "CCACHE_BASEDIR=${root}" "CCACHE_NOHASHDIR=1")
    if(NOT expected IN_LIST settings)
      list(APPEND failures "the compiler cache is run without ${expected} (it saw: ${settings})")
    endif()
  endforeach()
endif()

# This tree from such a root, reached through a link: every folder's glob finds its sources (a target
# without any fails the configure) and the layer check reads every file.
set(tree "${WORK_DIR}/a (b) [c]/c++/tree")
file(CREATE_LINK "${SOURCE_DIR}" "${tree}" SYMBOLIC)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${WORK_DIR}/tree-build" -G "${GENERATOR}"
          "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DVANTREL_CCACHE=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  list(APPEND failures "this tree does not configure from ${tree}:\n${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${tree}/scripts/check-layers.cmake"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  list(APPEND failures "the layer check fails from ${tree}:\n${output}")
endif()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "Build scripts check failed:\n  ${shown}")
endif()
