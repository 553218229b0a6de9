# Tables that cannot make a playable course: the window shows what is wrong instead of a play,
# and the program ends with 3.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DATA}/ DESTINATION ${WORK}/tables)
file(READ ${SOURCE_DATA}/course.json course)
string(REGEX REPLACE "\"rate\": [0-9]+" "\"rate\": 1e300" course "${course}")
file(WRITE ${WORK}/tables/course.json "${course}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TOVIRA_DATA_PATH=${WORK}/tables
                        ${TOVIRA} --data-dir ${WORK}/data --screenshot ${WORK}/problem.png --frames 5
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 3)
  message(FATAL_ERROR "expected exit 3 for a broken course table, got ${rc}: ${err}")
endif()
if(NOT err MATCHES "course.json: /tracks/0/routeObject/0/rate: 1e\\+300 is out of range")
  message(FATAL_ERROR "the error does not name the file and field: ${err}")
endif()
if(NOT EXISTS ${WORK}/problem.png)
  message(FATAL_ERROR "the window drew nothing")
endif()
