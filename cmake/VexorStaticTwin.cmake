# vexor_static_twin(<library target>)
#
# Makes <target>_static: the same library for a program that must run
# without any shared library of ours beside it (the update installer runs
# from the update folder, far from the installed libraries). A shared
# library is compiled again, from its own sources with its own include
# folders, definitions and options, into an archive; a static library's
# archive is reused as it is. Either way the twin links the twins of the
# libraries of ours it links (made before it), and everything else as the
# original does. Twins are built only for the programs that link them.
function(vexor_static_twin target)
  get_target_property(type ${target} TYPE)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(twin_links)
  foreach(link IN LISTS links)
    if(TARGET ${link}_static)
      list(APPEND twin_links ${link}_static)
    elseif(link)
      list(APPEND twin_links ${link})
    endif()
  endforeach()
  set(twin ${target}_static)
  if(type STREQUAL "STATIC_LIBRARY")
    add_library(${twin} INTERFACE)
    target_link_libraries(${twin} INTERFACE $<TARGET_FILE:${target}> ${twin_links})
    target_include_directories(${twin} INTERFACE $<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>)
    add_dependencies(${twin} ${target})
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(twin_sources)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE absolute)
    list(APPEND twin_sources ${absolute})
  endforeach()
  add_library(${twin} STATIC EXCLUDE_FROM_ALL ${twin_sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} ${value})
    endif()
  endforeach()
  target_link_libraries(${twin} PUBLIC ${twin_links})
endfunction()
