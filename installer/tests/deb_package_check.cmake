# Builds the .deb with CPack from the finished build and checks it with
# dpkg-deb: its control data (package, dependencies from dpkg-shlibdeps and
# the programs the client calls, the configuration file) and its contents
# (the tree under /opt/vexor, the menu entries and icons, the commands on the
# PATH, the documentation); then lintian, which must report no error beyond
# the package's own commented overrides.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT_DIR}
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB debs ${OUT_DIR}/vexor_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one vexor_*.deb in ${OUT_DIR}, found: ${debs}")
endif()
execute_process(COMMAND dpkg-deb --info ${debs} OUTPUT_VARIABLE info RESULT_VARIABLE result)
foreach(expected "Package: vexor" "Version: 4.9.1" "Depends: " "libc6" "zenity" "xclip" "xdg-utils"
        "fonts-wqy-microhei" " conffiles" " postrm")
  string(FIND "${info}" "${expected}" at)
  if(at EQUAL -1 OR NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --info lacks \"${expected}\":\n${info}")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb --contents ${debs} OUTPUT_VARIABLE contents RESULT_VARIABLE result)
foreach(expected "./opt/vexor/vexor" "./opt/vexor/vexord" "./opt/vexor/patchrun" "./opt/vexor/screenlet"
        "./opt/vexor/evhost" "./opt/vexor/uninst" "./opt/vexor/pytable.txt" "./opt/vexor/libhublet.so" "./opt/vexor/setupmd5.ini"
        "./opt/vexor/ResCfg/" "./usr/share/applications/vexord.desktop" "./usr/share/applications/vexor.desktop"
        "./usr/share/applications/vexor-screenlet.desktop" "./usr/share/icons/hicolor/256x256/apps/vexor.png"
        "./usr/share/icons/hicolor/256x256/apps/vexor-screenlet.png" "./usr/bin/vexor -> /opt/vexor/vexor"
        "./usr/bin/vexor-screenlet -> /opt/vexor/screenlet" "./etc/vexor/system.ini"
        "./opt/vexor/config/system.ini -> /etc/vexor/system.ini" "./usr/share/doc/vexor/copyright"
        "./usr/share/doc/vexor/changelog.gz" "./usr/share/man/man1/vexor.1.gz")
  string(FIND "${contents}" "${expected}" at)
  if(at EQUAL -1 OR NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents lacks \"${expected}\":\n${contents}")
  endif()
endforeach()
string(REGEX MATCH "-rwxr-xr-x [^\n]*\\./opt/vexor/vexor\n" executable "${contents}")
if(NOT executable)
  message(FATAL_ERROR "the client is not executable in the package:\n${contents}")
endif()
execute_process(COMMAND dpkg-deb --ctrl-tarfile ${debs} COMMAND tar -xOf - ./conffiles OUTPUT_VARIABLE conffiles)
if(NOT conffiles STREQUAL "/etc/vexor/system.ini\n")
  message(FATAL_ERROR "the configuration file is not a conffile:\n${conffiles}")
endif()
string(REGEX MATCH "-rw-r--r-- [^\n]*\\./opt/vexor/libhublet\\.so\n" library "${contents}")
if(NOT library)
  message(FATAL_ERROR "a shared library is executable in the package:\n${contents}")
endif()

# lintian: every tag it reports is printed; errors fail the test.
execute_process(COMMAND lintian --tag-display-limit 0 --show-overrides ${debs}
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report_errors)
message(STATUS "lintian:\n${report}${report_errors}")
# 0 a normal run, 2 errors found (counted below); 1 or anything else: it did
# not run.
if(NOT result STREQUAL "0" AND NOT result STREQUAL "2")
  message(FATAL_ERROR "lintian did not run (${result}): ${report_errors}")
endif()
string(REGEX MATCHALL "(^|\n)E: [^\n]*" errors "${report}")
list(LENGTH errors error_count)
message(STATUS "lintian errors: ${error_count}")
if(NOT error_count EQUAL 0)
  message(FATAL_ERROR "lintian reports ${error_count} errors:\n${errors}")
endif()
