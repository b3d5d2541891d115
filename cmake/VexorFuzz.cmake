# The fuzz targets (fuzz/README.md): built with clang as a tree of their own
# in <build>/fuzz, and each run for a few seconds as the test
# fuzz.<name>, so a parser change that crashes on its seeds fails the tests.
option(VEXOR_FUZZ "Build the fuzz targets with clang and run each briefly as a test" ON)
set(VEXOR_FUZZ_TEST_SECONDS 1 CACHE STRING "Seconds each fuzz target runs as a test")
if(NOT VEXOR_FUZZ OR VEXOR_ONLY)
  return()
endif()
find_program(VEXOR_FUZZ_CXX NAMES clang++-14 clang++)
find_program(VEXOR_FUZZ_CC NAMES clang-14 clang)
if(NOT VEXOR_FUZZ_CXX OR NOT VEXOR_FUZZ_CC)
  message(WARNING "no clang: the fuzz targets are not built (scripts/packages/fuzz.txt)")
  return()
endif()

include(ExternalProject)
ExternalProject_Add(vexor_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS
    -DCMAKE_C_COMPILER=${VEXOR_FUZZ_CC}
    -DCMAKE_CXX_COMPILER=${VEXOR_FUZZ_CXX}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DVEXOR_FUZZ_OPTIMISE=-O0
    -DVEXOR_BUILD_VERSION=${PROJECT_VERSION}
    -DCMAKE_UNITY_BUILD=${CMAKE_UNITY_BUILD}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# A target's own memory bound (VEXOR_FUZZ_RSS_MB_<name>, set in
# targets.cmake) replaces the suite's general one.
function(vexor_fuzz_target name)
  set(rss 1536)
  if(DEFINED VEXOR_FUZZ_RSS_MB_${name})
    set(rss ${VEXOR_FUZZ_RSS_MB_${name}})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-target
      ${CMAKE_BINARY_DIR}/fuzz/bin/fuzz_${name}
      ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}
      ${CMAKE_BINARY_DIR}/fuzz-runs/${name}
      ${VEXOR_FUZZ_TEST_SECONDS}
      -seed=1)
  set_tests_properties(fuzz.${name} PROPERTIES
    TIMEOUT 120 LABELS fuzz ENVIRONMENT "VEXOR_FUZZ_RSS_MB=${rss};VEXOR_FUZZ_FRESH=1")
endfunction()
include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
