# Options of test code (see vexor_add_test).
set(VEXOR_TEST_CODE_OPTIONS $<$<CONFIG:Test>:-O0>)
# Test sources parse the same heavy headers over and over (the client's
# toolkit and business-layer headers above all) and instantiate the same
# GoogleTest and standard templates, which at -O0 each batch emits again, so
# they compile in batches twice the libraries' size: a pair of batches made
# one costs noticeably less.
set(VEXOR_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Test sources per unity batch")

# vexor_test_pch: the precompiled header the plain test programs reuse. A
# program of its own, so that its code model (-fPIE) and options are those of
# the test programs; g++ refuses a header compiled otherwise (-Winvalid-pch,
# an error under -Werror).
function(vexor_add_test_pch)
  add_executable(vexor_test_pch ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test_pch_main.cpp)
  target_link_libraries(vexor_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  target_compile_options(vexor_test_pch PRIVATE ${VEXOR_TEST_CODE_OPTIONS})
  set_target_properties(vexor_test_pch PROPERTIES VEXOR_UNOPTIMISED ON)
  target_precompile_headers(vexor_test_pch PRIVATE ${VEXOR_TEST_PCH_HEADERS})
endfunction()
set(VEXOR_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
  <string> <string_view> <thread> <unordered_map> <utility> <vector>)
vexor_add_test_pch()

# vexor_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>]
#                [ENVIRONMENT <VAR=value...>] [LABELS <labels...>]
#                [PRECOMPILE <headers...>] [PROCESSORS <n>])
#
# Builds one GoogleTest program linked with the shared test main (fresh data
# folder per process, descriptors 0-2 kept open) and registers each of its
# test cases with CTest, so `ctest -j` spreads them over the cores.
#
# Test code is compiled without optimisation in the Test build: most of its
# compile time is code generation for the assertion macros, which -O0 makes
# about a third cheaper, while the libraries under test keep -O1 and with it
# the flow-based warnings; its unity batches are larger (above). Plain test
# programs share one precompiled header of GoogleTest and the standard
# library (vexor_test_pch below); a large program whose sources include the
# same heavy headers of their own (a toolkit, a library's public headers)
# names them in PRECOMPILE and precompiles them with GoogleTest and the
# standard headers for itself, which pays once it has a few unity batches.
# Sanitized programs are compiled with other options and parse the headers
# themselves.
function(vexor_add_test name)
  cmake_parse_arguments(T "NO_SHARED_PCH" "TIMEOUT;PROCESSORS" "SOURCES;LIBS;ENVIRONMENT;LABELS;PRECOMPILE" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vexor_test_main ${T_LIBS})
  target_compile_options(${name} PRIVATE ${VEXOR_TEST_CODE_OPTIONS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VEXOR_TEST_UNITY_BATCH_SIZE} VEXOR_UNOPTIMISED ON)
  if(T_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${VEXOR_TEST_PCH_HEADERS} ${T_PRECOMPILE})
  elseif(NOT T_NO_SHARED_PCH AND TARGET vexor_test_pch)
    target_precompile_headers(${name} REUSE_FROM vexor_test_pch)
  endif()
  # The simulator's clips are made before any test starts (the
  # cloudsim_world_media set-up).
  set(props TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED cloudsim_world_media)
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  # A test that runs whole programs (an X server, the client, the
  # simulator) takes this many of ctest's parallel slots.
  if(T_PROCESSORS)
    list(APPEND props PROCESSORS ${T_PROCESSORS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# vexor_add_sanitized_test(<name> SANITIZE <sanitizers...> SOURCES <files...>
#                          [BUILD_IN <targets...>] [LIBS <targets...>]
#                          [TIMEOUT <s>] [ENVIRONMENT <VAR=value...>]
#                          [LABELS <labels...>])
#
# A test program as vexor_add_test builds it, compiled and linked under the
# given sanitizers (address, undefined, thread, ...). The objects of every
# BUILD_IN target are linked into the program itself, compiled under the
# same sanitizers with that target's include folders and definitions, so
# each of their lines is instrumented; the libraries those targets link come
# along, except the built-in ones. The test's own sources also see the
# built-in targets' include folders and definitions. A finding ends the run,
# so it cannot pass as a success. Reports name files and lines (-g1), though
# the build type carries no debug information.
function(vexor_add_sanitized_test name)
  cmake_parse_arguments(S "" "TIMEOUT" "SANITIZE;SOURCES;BUILD_IN;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT S_SANITIZE)
    message(FATAL_ERROR "vexor_add_sanitized_test(${name}): SANITIZE names no sanitizer")
  endif()
  list(JOIN S_SANITIZE "," sanitizers)
  set(sanitize_options -fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
  set(libs ${S_LIBS})
  set(includes)
  set(definitions)
  set(objects)
  foreach(target IN LISTS S_BUILD_IN)
    vexor_sanitized_objects(copy ${target} "${S_SANITIZE}" "${sanitize_options}")
    list(APPEND objects $<TARGET_OBJECTS:${copy}>)
    get_target_property(target_includes ${target} INCLUDE_DIRECTORIES)
    get_target_property(target_definitions ${target} COMPILE_DEFINITIONS)
    get_target_property(target_libs ${target} LINK_LIBRARIES)
    list(APPEND includes ${target_includes})
    list(APPEND definitions ${target_definitions})
    list(APPEND libs ${target_libs})
  endforeach()
  # A property a target does not set reads as <PROPERTY>-NOTFOUND.
  list(FILTER includes EXCLUDE REGEX "-NOTFOUND$")
  list(FILTER definitions EXCLUDE REGEX "-NOTFOUND$")
  list(FILTER libs EXCLUDE REGEX "-NOTFOUND$")
  if(S_BUILD_IN AND libs)
    list(REMOVE_ITEM libs ${S_BUILD_IN})
  endif()
  list(REMOVE_DUPLICATES libs)

  set(forwarded)
  foreach(option TIMEOUT ENVIRONMENT LABELS)
    if(S_${option})
      list(APPEND forwarded ${option} ${S_${option}})
    endif()
  endforeach()
  vexor_add_test(${name} NO_SHARED_PCH SOURCES ${S_SOURCES} ${objects} LIBS ${libs} ${forwarded})
  if(includes)
    target_include_directories(${name} PRIVATE ${includes})
  endif()
  if(definitions)
    target_compile_definitions(${name} PRIVATE ${definitions})
  endif()
  target_compile_options(${name} PRIVATE ${sanitize_options})
  target_link_options(${name} PRIVATE -fsanitize=${sanitizers})
endfunction()

# vexor_sanitized_objects(<variable> <target> <sanitizers> <options>): sets
# <variable> to an object library of <target>'s sources compiled with the
# sanitizer options, with <target>'s include folders, definitions and
# options, and the usage requirements of what it links. One copy per target
# and sanitizer set serves every sanitized test that builds the target in,
# so the media kit, say, is compiled once under ThreadSanitizer rather than
# once for each of its tests. Tests take the copy's objects alone, so its
# links never reach their link lines: a test links what it always did.
function(vexor_sanitized_objects variable target sanitizers options)
  list(JOIN sanitizers "_" suffix)
  set(copy ${target}.${suffix})
  if(NOT TARGET ${copy})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    set(sources)
    foreach(source IN LISTS target_sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      list(APPEND sources ${source})
    endforeach()
    add_library(${copy} OBJECT ${sources})
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
      get_target_property(value_${property} ${target} ${property})
      if(NOT value_${property})
        set(value_${property})
      endif()
    endforeach()
    # A whole-archive link of a library is only a link for the copy.
    list(TRANSFORM value_LINK_LIBRARIES REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1")
    target_include_directories(${copy} PRIVATE ${value_INCLUDE_DIRECTORIES})
    target_compile_definitions(${copy} PRIVATE ${value_COMPILE_DEFINITIONS})
    target_compile_options(${copy} PRIVATE ${value_COMPILE_OPTIONS} ${options})
    target_link_libraries(${copy} PRIVATE ${value_LINK_LIBRARIES})
    # The copy compiles its target's precompiled headers under its own options.
    get_target_property(headers ${target} PRECOMPILE_HEADERS)
    if(headers)
      set_property(TARGET ${copy} PROPERTY PRECOMPILE_HEADERS ${headers})
    endif()
  endif()
  set(${variable} ${copy} PARENT_SCOPE)
endfunction()
