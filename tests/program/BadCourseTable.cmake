# A damaged or inconsistent course table stops the program before any play, with one error
# naming the file and the field, and a non-zero exit.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tables)
file(COPY ${DATA}/ DESTINATION ${WORK}/tables)
foreach(case
    "\"templateNo\": \"ENEMY4\", \"xposLeft\": 0, \"xposRight\": 0|\"templateNo\": \"ENEMY7\", \"xposLeft\": 0, \"xposRight\": 0|unknown template slot \"ENEMY7\""
    "\"name\": \"boss 1\",\n          \"triggerDistance\": 210,\n          \"rate\": 1000,\n          \"randomRollY\": false|\"name\": \"boss 1\",\n          \"triggerDistance\": 210,\n          \"rate\": 1000,\n          \"randomRollY\": true|candidate [0-9]+ \"boss 1\": group 0 \"boss\" places ENEMY4 with randomRollY")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  list(GET parts 2 expected)
  file(READ ${DATA}/course.json course)
  string(FIND "${course}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the shipped course.json no longer has: ${from}")
  endif()
  string(REPLACE "${from}" "${to}" course "${course}")
  file(WRITE ${WORK}/tables/course.json "${course}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TOVIRA_DATA_PATH=${WORK}/tables
                          ${TOVIRA} --headless --scene play --seconds 5 --data-dir ${WORK}/data
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "a damaged course table was played: ${err}")
  endif()
  if(NOT err MATCHES "course.json: [^\n]*${expected}")
    message(FATAL_ERROR "the error does not name the file and field (${expected}): ${err}")
  endif()
endforeach()
