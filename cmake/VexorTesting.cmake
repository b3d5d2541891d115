# vexor_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>]
#                [ENVIRONMENT <VAR=value...>] [LABELS <labels...>])
#
# Builds one GoogleTest program linked with the shared test main (fresh data
# folder per process, descriptors 0-2 kept open) and registers each of its
# test cases with CTest, so `ctest -j` spreads them over the cores.
function(vexor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vexor_test_main ${T_LIBS})
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
