# Installs the build into a scratch DESTDIR and holds what lands there
# against the list of files an install must give, then checks the desktop
# entry and runs the installed program. The scratch folder is removed however
# the check ends.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DVERSION=<x.y.z>
#         -DDESKTOP_FILE_VALIDATE=<path> ["-DEMULATOR=<command words>"] -P check_install.cmake
#
# EMULATOR runs the installed program of a cross build.

foreach(required BUILD_DIR WORK_DIR VERSION DESKTOP_FILE_VALIDATE)
  if(NOT ${required})
    message(FATAL_ERROR "check_install.cmake needs -D${required}=...")
  endif()
endforeach()

set(prefix /opt/spindles-check)
set(expected
    bin/spindles
    share/applications/spindles.desktop
    share/doc/spindles/LICENSE
    share/doc/spindles/README.md
    share/icons/hicolor/128x128/apps/spindles.png
    share/icons/hicolor/16x16/apps/spindles.png
    share/icons/hicolor/24x24/apps/spindles.png
    share/icons/hicolor/256x256/apps/spindles.png
    share/icons/hicolor/32x32/apps/spindles.png
    share/icons/hicolor/48x48/apps/spindles.png
    share/icons/hicolor/64x64/apps/spindles.png
    share/man/man6/spindles.6)

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR} ${CMAKE_COMMAND} --install ${BUILD_DIR}
          --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE install_log ERROR_VARIABLE install_log)
if(NOT status EQUAL 0)
  string(APPEND failures "\n  cmake --install failed:\n${install_log}")
endif()

set(root "${WORK_DIR}${prefix}")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n    " shown_installed "${installed}")
  string(REPLACE ";" "\n    " shown_expected "${expected}")
  string(APPEND failures
         "\n  installed:\n    ${shown_installed}\n  expected:\n    ${shown_expected}")
endif()
# Nothing outside the prefix.
file(GLOB top LIST_DIRECTORIES true RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
if(NOT top STREQUAL "opt")
  string(APPEND failures "\n  installed outside the prefix: ${top}")
endif()

if(EXISTS "${root}/share/applications/spindles.desktop")
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${root}/share/applications/spindles.desktop"
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0 OR said)
    string(APPEND failures "\n  desktop-file-validate: ${said}")
  endif()
endif()

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
if(EXISTS "${root}/bin/spindles")
  execute_process(COMMAND ${emulator} "${root}/bin/spindles" --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0 OR NOT said STREQUAL "spindles ${VERSION}\n")
    string(APPEND failures "\n  the installed spindles --version: status ${status}, ${said}")
  endif()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "install check:${failures}")
endif()
message(STATUS "installed as expected: ${installed}")
