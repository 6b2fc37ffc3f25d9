# Builds tests/animation/drawing_values.cpp for WebAssembly with the logic,
# the core, the memory back end and the numbers, runs it under node, and
# fails unless it prints what the native build NATIVE prints (and exits 0:
# the pages are the pinned ones).
#   cmake -DNATIVE=prog -DEMXX=em++ -DNODE=node -DSOURCE_DIR=dir -DWORK_DIR=dir
#         [-DTRACED=ON] -P WebAssemblyAgrees.cmake
file(GLOB sources
     ${SOURCE_DIR}/animation/*.cpp ${SOURCE_DIR}/platform/core/*.cpp
     ${SOURCE_DIR}/platform/memory/*.cpp ${SOURCE_DIR}/numerics/*.cpp)
list(APPEND sources ${SOURCE_DIR}/tests/animation/drawing_values.cpp)
set(name drawing_values)
set(defines "")
if(TRACED)
  set(name drawing_values_traced)
  set(defines -DSPINDLES_TRACED_EXTENDED)
endif()
set(program ${WORK_DIR}/${name}.js)
# The project's own warnings and floating-point rules, for the wasm32 target.
execute_process(
  COMMAND ${EMXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wconversion -Wdouble-promotion
          -Wshadow -Werror -ffp-contract=off -fno-fast-math -fexceptions
          -include ${SOURCE_DIR}/web/compat/bit_cast.h -I${SOURCE_DIR} ${defines}
          -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 ${sources} -o ${program}
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the WebAssembly build failed")
endif()

execute_process(COMMAND ${NATIVE} OUTPUT_VARIABLE native RESULT_VARIABLE native_status)
execute_process(COMMAND ${NODE} ${program} OUTPUT_VARIABLE wasm RESULT_VARIABLE wasm_status)
if(NOT native STREQUAL wasm)
  message(FATAL_ERROR "native and WebAssembly differ:\n${native}\nagainst\n${wasm}")
endif()
if(NOT native_status EQUAL 0 OR NOT wasm_status EQUAL 0)
  message(FATAL_ERROR "not the pinned pages or mapping (${native_status}, ${wasm_status}):\n${native}")
endif()
message(STATUS "the same, and as pinned:\n${native}")
