# Which folder's code may include what: the layout's dependencies, checked at
# configure time and again by a build step whenever a source changes, so that
# a wrong include fails the build. Every folder may include its own headers;
# beyond that:
#
# - animation: only the platform interface (platform.h, key_string.h and the
#   extended type) and a short list of standard headers: no host library
#   (SDL, ncurses), no system header (termios, unistd), no platform file
#   beyond the interface;
# - numerics: only itself;
# - platform/core: the extended type, and nothing of a back end;
# - platform/png (the PNG writer, which needs zlib and so stays out of the
#   core, built for WebAssembly too): only itself;
# - each back end (every other folder of platform/: console, memory, window,
#   terminal, browser, and any new one, by its folder alone): the core and
#   the PNG writer, and no other back end;
# - app: anything but the tests.
#
# Host libraries' headers belong to the back ends built on them alone: SDL's
# and Wayland's to the window, Xlib's to the window and the screensaver,
# curses to the terminal, emscripten's to the browser.
#
# Also runs as a script, for the tests of the fence itself and for the build
# step (which checks every folder below the root, then touches the stamp):
#   cmake -DFENCE_DIR=<folder> -DFENCE_RULE=<rule> -P IncludeFence.cmake
#   cmake -DFENCE_ROOT=<root> -DFENCE_STAMP=<file> -P IncludeFence.cmake

# Every folder of code below `root`, with the rule it keeps: the named ones,
# and each back end's folder under platform/, whose rule is its name.
function(spindles_fenced_folders root out)
  set(folders animation:animation numerics:numerics platform/core:core platform/png:png app:app)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}/platform" "${root}/platform/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${root}/platform/${entry}" AND NOT entry MATCHES "^(core|png)$")
      list(APPEND folders platform/${entry}:${entry})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

get_filename_component(spindles_fence_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
spindles_fenced_folders("${spindles_fence_root}" SPINDLES_FENCED_FOLDERS)

set(SPINDLES_FENCE_ANIMATION_QUOTED
    "^animation/[a-z_]+\\.h$"
    "^platform/core/platform\\.h$"
    "^platform/core/key_string\\.h$"
    "^numerics/extended\\.h$")
set(SPINDLES_FENCE_ANIMATION_SYSTEM
    array bit cmath cstddef cstdint limits optional)

# The quoted includes a folder of this rule may use, as regular expressions.
function(spindles_fence_allowed rule out)
  if(rule STREQUAL "animation")
    set(allowed ${SPINDLES_FENCE_ANIMATION_QUOTED})
  elseif(rule STREQUAL "numerics")
    set(allowed "^numerics/")
  elseif(rule STREQUAL "core")
    set(allowed "^platform/core/" "^numerics/extended\\.h$")
  elseif(rule STREQUAL "png")
    set(allowed "^platform/png/")
  elseif(rule STREQUAL "app")
    set(allowed "^animation/" "^platform/" "^app/")
  else()
    # A back end's, by the name of its folder.
    set(allowed "^platform/core/" "^platform/png/" "^platform/${rule}/")
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Whether a system header is refused to a folder of this rule.
function(spindles_fence_refuses_system rule header out)
  set(refused FALSE)
  if(rule STREQUAL "animation")
    list(FIND SPINDLES_FENCE_ANIMATION_SYSTEM "${header}" found)
    if(found EQUAL -1)
      set(refused TRUE)
    endif()
  elseif(header MATCHES "^(SDL2/)?SDL[a-z_]*\\.h$|^wayland-" AND NOT rule MATCHES "^(window|app)$")
    set(refused TRUE)
  elseif(header MATCHES "^X11/" AND NOT rule MATCHES "^(window|screensaver|app)$")
    set(refused TRUE)
  elseif(header MATCHES "^n?curses(w/)?|^term\\.h$" AND NOT rule STREQUAL "terminal")
    set(refused TRUE)
  elseif(header MATCHES "^emscripten(/|\\.h$)" AND NOT rule MATCHES "^(browser|app)$")
    set(refused TRUE)
  endif()
  set(${out} ${refused} PARENT_SCOPE)
endfunction()

# Fails with one line per refused include (indented, so that CMake prints
# each on a line of its own whatever the length of the paths).
function(spindles_check_includes dir rule)
  spindles_fence_allowed(${rule} allowed)
  file(GLOB_RECURSE sources "${dir}/*.h" "${dir}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources to check in ${dir}")
  endif()
  set(refusals "")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      set(ok FALSE)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        foreach(pattern IN LISTS allowed)
          if(header MATCHES "${pattern}")
            set(ok TRUE)
          endif()
        endforeach()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        spindles_fence_refuses_system(${rule} "${header}" refused)
        if(NOT refused)
          set(ok TRUE)
        endif()
      else()
        set(header "${line}")
      endif()
      if(NOT ok)
        string(APPEND refusals "\n  refused include: ${source} includes ${header} (${rule})")
      endif()
    endforeach()
  endforeach()
  if(refusals)
    message(FATAL_ERROR "include fence:${refusals}\n  (see cmake/IncludeFence.cmake)\n")
  endif()
endfunction()

# Checks every fenced folder below `root`.
function(spindles_check_fenced_folders root)
  spindles_fenced_folders("${root}" fenced_folders)
  foreach(fenced IN LISTS fenced_folders)
    string(REPLACE ":" ";" parts ${fenced})
    list(GET parts 0 folder)
    list(GET parts 1 rule)
    spindles_check_includes("${root}/${folder}" ${rule})
  endforeach()
endfunction()

# The build step `spindles_include_fence`, run by every build whose sources
# changed since its last check (an added file counts: the globs are looked
# at again by each build), and before the libraries every program is made
# of. An edit checks again without configuring again.
function(spindles_add_include_fence_step root)
  set(sources "")
  spindles_fenced_folders("${root}" fenced_folders)
  foreach(fenced IN LISTS fenced_folders)
    string(REPLACE ":" ";" parts ${fenced})
    list(GET parts 0 folder)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  set(stamp "${CMAKE_BINARY_DIR}/include-fence.checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DFENCE_ROOT=${root} -DFENCE_STAMP=${stamp}
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS ${sources} "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Checking which folder includes what"
    VERBATIM)
  add_custom_target(spindles_include_fence ALL DEPENDS "${stamp}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND FENCE_DIR AND FENCE_RULE)
  spindles_check_includes("${FENCE_DIR}" "${FENCE_RULE}")
elseif(CMAKE_SCRIPT_MODE_FILE AND FENCE_ROOT AND FENCE_STAMP)
  spindles_check_fenced_folders("${FENCE_ROOT}")
  file(TOUCH "${FENCE_STAMP}")
endif()
