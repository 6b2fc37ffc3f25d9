# Runs a build of the digest program and fails unless it prints the digests
# recorded from the x86 hardware (numerics_digests.txt). With EMXX set, the
# build is made first, for WebAssembly, from the sources in SOURCE_DIR, and
# run under NODE; EMULATOR runs a cross build's program.
#   cmake -DRECORDED=file (-DPROGRAM=prog ["-DEMULATOR=words"]
#                          | -DEMXX=em++ -DNODE=node -DSOURCE_DIR=dir -DWORK_DIR=dir)
#         -P DigestsAgree.cmake
if(EMXX)
  set(sources
      ${SOURCE_DIR}/tests/numerics/numerics_digest.cpp
      ${SOURCE_DIR}/numerics/wide_int.cpp
      ${SOURCE_DIR}/numerics/soft_extended.cpp
      ${SOURCE_DIR}/numerics/extended_math.cpp)
  set(program ${WORK_DIR}/numerics_digest.js)
  # The project's own warnings and floating-point rules, for the wasm32 target,
  # with the C++ library's std::bit_cast where emscripten's lacks it.
  execute_process(
    COMMAND ${EMXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wdouble-promotion
            -Wshadow -Werror -ffp-contract=off -fno-fast-math
            -include ${SOURCE_DIR}/web/compat/bit_cast.h -I${SOURCE_DIR}
            -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 ${sources} -o ${program}
    RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the WebAssembly build failed")
  endif()
  set(command ${NODE} ${program})
else()
  separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
  set(command ${emulator} ${PROGRAM})
endif()

file(READ ${RECORDED} recorded)
execute_process(COMMAND ${command} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the digest program failed: ${status}")
endif()
if(NOT printed STREQUAL recorded)
  message(FATAL_ERROR "the digests differ from the recorded ones:\n${printed}\nagainst\n${recorded}")
endif()
message(STATUS "the recorded digests:\n${printed}")
