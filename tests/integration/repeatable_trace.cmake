# Runs hgcdemo twice headless for two cycles and checks that both runs write
# the same trace, byte for byte, and that each ends with the report.
foreach(run first second)
  execute_process(COMMAND ${HGCDEMO} --display none --cycles 2 --fast --trace ${WORK_DIR}/${run}.trace
                  RESULT_VARIABLE status OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${run} run exited with ${status}")
  endif()
  if(NOT output MATCHES "^On  point = ffff\nOff point = 0\n")
    message(FATAL_ERROR "the ${run} run reported:\n${output}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first.trace ${WORK_DIR}/second.trace
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two runs with the same options wrote different traces")
endif()
file(STRINGS ${WORK_DIR}/first.trace waits REGEX "^wait 00fa$")
list(LENGTH waits filled_positions)
if(NOT filled_positions EQUAL 142)
  message(FATAL_ERROR "expected two cycles of 71 filled-box pauses, found ${filled_positions}")
endif()
