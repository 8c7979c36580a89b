# The compiler cache, when installed, serves every build of the same sources wherever they lie: paths
# below the source root are taken relative to it and the build folder is left out of the key, so a
# fresh clone built elsewhere (CI's) reuses what a build of the same commit here compiled.
#
# The cache is the user's, shared with everything else they build: how large it may grow and where it
# lies stay as their ccache configuration says. Only how this build's objects are keyed is set here.
# Included once, near the top of the top-level CMakeLists.txt, before any target.
option(VANTREL_CCACHE "Compile through ccache when it is installed" ON)
find_program(VANTREL_CCACHE_PROGRAM ccache)
if(VANTREL_CCACHE AND VANTREL_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${VANTREL_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
