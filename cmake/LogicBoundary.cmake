# The animation logic is written against the platform interface alone. The
# check fails when a file under the given folder includes anything else: a
# host library (SDL, ncurses), a system header (termios, unistd) or a platform
# file beyond the interface. It runs at configure time over animation/, and as
# a script (cmake -DLOGIC_DIR=... -P LogicBoundary.cmake) from the tests.
function(spindles_check_logic_includes dir)
  set(allowed_quoted
      "^animation/[a-z_]+\\.h$"
      "^platform/platform\\.h$"
      "^platform/key_string\\.h$"
      "^platform/extended_precision\\.h$")
  set(allowed_system
      array bit cmath cstddef cstdint limits optional)
  file(GLOB sources "${dir}/*.h" "${dir}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "no sources to check in ${dir}")
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      set(ok FALSE)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        foreach(pattern IN LISTS allowed_quoted)
          if(header MATCHES "${pattern}")
            set(ok TRUE)
          endif()
        endforeach()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        list(FIND allowed_system "${header}" found)
        if(NOT found EQUAL -1)
          set(ok TRUE)
        endif()
      else()
        set(header "${line}")
      endif()
      if(NOT ok)
        message(FATAL_ERROR
          "${source} includes ${header}: the animation logic may use only the platform "
          "interface and the standard headers listed in cmake/LogicBoundary.cmake")
      endif()
    endforeach()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND LOGIC_DIR)
  spindles_check_logic_includes("${LOGIC_DIR}")
endif()
