# vexor_export_only(<shared library target> <name>...)
#
# Links the library with a linker version script that makes exactly the
# given names global and every other symbol local, so neither the code of
# the static libraries built in nor the standard library's template code
# instantiated in it reaches the dynamic symbol table. The script is
# written into the build folder from this list, the one place the names are
# kept beside the library's own CMakeLists.txt.
function(vexor_export_only target)
  if(NOT ARGN)
    message(FATAL_ERROR "vexor_export_only(${target}): no name to export")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  list(JOIN ARGN ";\n    " names)
  file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n    ${names};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
