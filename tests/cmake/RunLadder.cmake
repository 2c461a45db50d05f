# Copies the fixture (so planted files never touch the source tree) and configures it.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SRC}/ DESTINATION ${WORK}/src)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -DLADDER_CASE=${CASE} -DORVEL_HELPERS=${HELPERS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(CASE STREQUAL "clean" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "the clean ladder was refused")
endif()
if(NOT CASE STREQUAL "clean" AND rc EQUAL 0)
  message(FATAL_ERROR "the planted ${CASE} passed the check")
endif()
