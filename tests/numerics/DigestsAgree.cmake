# Runs the reference digest program and another build of it, and fails unless
# they print the same digests. With EMXX set, the other build is made first,
# for WebAssembly, from the sources in SOURCE_DIR, and run under NODE.
#   cmake -DREFERENCE=prog [-DOTHER=prog | -DEMXX=em++ -DNODE=node -DSOURCE_DIR=dir -DWORK_DIR=dir]
#         -P DigestsAgree.cmake
if(EMXX)
  set(sources
      ${SOURCE_DIR}/tests/numerics/numerics_digest.cpp
      ${SOURCE_DIR}/numerics/wide_int.cpp
      ${SOURCE_DIR}/numerics/soft_extended.cpp
      ${SOURCE_DIR}/numerics/extended_math.cpp)
  set(program ${WORK_DIR}/numerics_digest.js)
  # The project's own warnings and floating-point rules, for the wasm32 target.
  execute_process(
    COMMAND ${EMXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wdouble-promotion
            -Wshadow -Werror -ffp-contract=off -fno-fast-math -I${SOURCE_DIR}
            -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 ${sources} -o ${program}
    RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the WebAssembly build failed")
  endif()
  set(other_command ${NODE} ${program})
else()
  set(other_command ${OTHER})
endif()

execute_process(COMMAND ${REFERENCE} OUTPUT_VARIABLE reference RESULT_VARIABLE reference_status)
execute_process(COMMAND ${other_command} OUTPUT_VARIABLE other RESULT_VARIABLE other_status)
if(NOT reference_status EQUAL 0 OR NOT other_status EQUAL 0)
  message(FATAL_ERROR "a digest program failed: ${reference_status}, ${other_status}")
endif()
if(NOT reference STREQUAL other)
  message(FATAL_ERROR "the digests differ:\n${reference}\nagainst\n${other}")
endif()
message(STATUS "the same digests:\n${reference}")
