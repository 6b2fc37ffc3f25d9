# Writes what every build of the program must give alike into OUTPUT: the
# drawing's pages and world-to-pixel cases, the same with every stored value
# traced, and the numbers' digests with the build's Extended and with the
# software type. EMULATOR runs a cross build's programs.
#   cmake -DOUTPUT=file -DDRAWING=prog -DDRAWING_TRACED=prog -DNUMBERS=prog
#         -DNUMBERS_SOFT=prog ["-DEMULATOR=words"] -P WriteDigests.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
set(written "")
foreach(part DRAWING DRAWING_TRACED NUMBERS NUMBERS_SOFT)
  execute_process(COMMAND ${emulator} ${${part}} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${part}} failed (${status}):\n${printed}")
  endif()
  string(TOLOWER ${part} section)
  string(APPEND written "== ${section}\n${printed}")
endforeach()
file(WRITE ${OUTPUT} "${written}")
