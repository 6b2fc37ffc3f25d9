# The animation logic is written against the platform interface alone. This
# check fails the configure step when a file under animation/ includes anything
# else: a host library (SDL, ncurses), a system header (termios, unistd) or a
# platform file beyond the interface.
function(spindles_check_logic_includes dir)
  set(allowed_quoted
      "^animation/[a-z_]+\\.h$"
      "^platform/platform\\.h$"
      "^platform/key_string\\.h$"
      "^platform/extended_precision\\.h$")
  set(allowed_system
      array bit cmath cstddef cstdint limits optional)
  file(GLOB sources "${dir}/*.h" "${dir}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        set(ok FALSE)
        foreach(pattern IN LISTS allowed_quoted)
          if(header MATCHES "${pattern}")
            set(ok TRUE)
          endif()
        endforeach()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        list(FIND allowed_system "${header}" found)
        if(found EQUAL -1)
          set(ok FALSE)
        else()
          set(ok TRUE)
        endif()
      else()
        set(ok FALSE)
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
