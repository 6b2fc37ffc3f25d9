# Runs the table generator into WORK_DIR and fails unless it writes exactly
# the header in the tree, so that the header never drifts from the program
# that says it made it.
#   cmake -DPYTHON=python3 -DGENERATOR=make_tables.py -DHEADER=extended_math_tables.h
#         -DWORK_DIR=dir -P TablesAgree.cmake
set(made ${WORK_DIR}/extended_math_tables.made.h)
file(REMOVE ${made})
execute_process(COMMAND ${PYTHON} ${GENERATOR} OUTPUT_FILE ${made} ERROR_VARIABLE report
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status}):\n${report}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${made} ${HEADER}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  find_program(DIFF diff)
  set(difference "")
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${HEADER} ${made} OUTPUT_VARIABLE difference)
  endif()
  message(FATAL_ERROR "${HEADER} is not what ${GENERATOR} writes (${made}):\n${difference}")
endif()
message(STATUS "${HEADER} is what ${GENERATOR} writes; it reports:\n${report}")
