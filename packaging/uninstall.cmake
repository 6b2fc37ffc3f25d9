# Removes what an install from the build folder put in: the files CMake's
# install manifest lists, then the folders on their way that the installs
# made (record_install_folders.cmake.in), once they are empty, deepest first.
# A folder that was there before the install stays, and so does one that
# holds anything else. DESTDIR, when set, is the one the install had: the
# manifest lists the files without it.
#
#   [DESTDIR=<root>] cmake -DBUILD_DIR=<build> [-DCOMPONENT=<name>] -P uninstall.cmake
#
# A file that is gone already is named and passed over, so that an uninstall
# can be run again; a file or folder that cannot be removed fails it.

cmake_minimum_required(VERSION 3.20)

if(NOT BUILD_DIR)
  message(FATAL_ERROR "uninstall.cmake needs -DBUILD_DIR=...")
endif()
if(COMPONENT)
  set(manifest "${BUILD_DIR}/install_manifest_${COMPONENT}.txt")
  set(record "${BUILD_DIR}/install_folders_${COMPONENT}.txt")
else()
  set(manifest "${BUILD_DIR}/install_manifest.txt")
  set(record "${BUILD_DIR}/install_folders.txt")
endif()
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "nothing to uninstall: no ${manifest} (an install from this build writes it)")
endif()

set(root "$ENV{DESTDIR}")
set(failures "")
file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
  set(path "${root}${file}")
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    message(STATUS "not there any more: ${path}")
    continue()
  endif()
  message(STATUS "removing ${path}")
  file(REMOVE "${path}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    string(APPEND failures "\n  ${path}")
  endif()
endforeach()

# The folders on the way to those files that the installs made, deepest
# first: a child sorts after its parent.
set(recorded "")
if(EXISTS "${record}")
  file(STRINGS "${record}" recorded)
endif()
set(folders "")
foreach(file IN LISTS files)
  get_filename_component(folder "${root}${file}" DIRECTORY)
  while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
    if(folder IN_LIST recorded)
      list(APPEND folders "${folder}")
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}")
    continue()
  endif()
  file(GLOB inside LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(inside)
    continue()
  endif()
  message(STATUS "removing the folder ${folder}")
  execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE status ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    string(APPEND failures "\n  ${folder}: ${said}")
  endif()
endforeach()
# The record keeps the folders that are still there.
if(EXISTS "${record}")
  set(kept "")
  foreach(folder IN LISTS recorded)
    if(IS_DIRECTORY "${folder}")
      string(APPEND kept "${folder}\n")
    endif()
  endforeach()
  file(WRITE "${record}" "${kept}")
endif()

if(failures)
  message(FATAL_ERROR "could not remove:${failures}")
endif()
