# Runs the program as a hostile or unlucky user would: every run below is refused with a
# non-zero exit and one clear message before it can do harm, and the saved progress survives.
file(REMOVE_RECURSE ${WORK})
set(data ${WORK}/data)

# A first run saves something to protect.
execute_process(COMMAND ${TOVIRA} --headless --bot --seconds 20 --data-dir ${data} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${data}/preferences.sqlite3)
  message(FATAL_ERROR "the first run did not save (exit ${rc})")
endif()
file(SIZE ${data}/preferences.sqlite3 storeSize)

# The shipped tables with one field of the course table of the wrong type.
file(COPY ${SOURCE_DATA}/ DESTINATION ${WORK}/bad-course)
file(READ ${SOURCE_DATA}/course.json course)
string(REGEX REPLACE "\"rate\": [0-9]+" "\"rate\": \"three\"" course "${course}")
file(WRITE ${WORK}/bad-course/course.json "${course}")

# name | expected exit | what stderr must say | arguments, separated by ~ (a list cannot hold ;)
set(cases
  "frames 0|2|--frames: Value 0 not in range 1 to 100000000|--headless~--frames~0"
  "dt nan|2|--dt: nan is out of range|--headless~--dt~nan"
  "seconds 1e30|2|1e30 is out of range|--headless~--seconds~1e30"
  "seconds nan|2|nan is out of range|--headless~--seconds~nan"
  "endless script|2|/dev/zero: is larger than 16 MiB|--headless~--frames~5~--input~/dev/zero"
  "trace over the store|2|is in the data folder|--headless~--frames~5~--trace~${data}/preferences.sqlite3"
  "summary over the journal|2|is in the data folder|--headless~--frames~5~--summary-json~${data}/../data/preferences.sqlite3-wal"
  "summary on a full disk|1|/dev/full could not be written|--headless~--frames~5~--summary-json~/dev/full"
  "trace on a full disk|1|/dev/full could not be written|--headless~--seconds~10~--trace~/dev/full"
  "course with a wrong type|3|course.json: /tracks/0/routeObject/0/rate: type must be number|--headless~--frames~5~DATA=${WORK}/bad-course"
  "missing tables|3|/nonexistent/course.json cannot be read|--headless~--frames~5~DATA=/nonexistent"
)
foreach(case IN LISTS cases)
  string(REPLACE "~" ";" case "${case}")
  string(REPLACE "|" ";" fields "${case}")
  list(POP_FRONT fields name expected needle)
  set(args ${fields})
  set(env)
  list(FILTER args EXCLUDE REGEX "^DATA=")
  list(FILTER fields INCLUDE REGEX "^DATA=")
  if(fields)
    string(REPLACE "DATA=" "TOVIRA_DATA_PATH=" env "${fields}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${TOVIRA} --data-dir ${data} ${args}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "${name}: expected exit ${expected}, got ${rc}: ${err}${out}")
  endif()
  string(FIND "${err}${out}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the message does not say \"${needle}\": ${err}${out}")
  endif()
  string(LENGTH "${err}${out}" length)
  if(length GREATER 600)
    message(FATAL_ERROR "${name}: more than one clear message (${length} characters): ${err}${out}")
  endif()
endforeach()

file(SIZE ${data}/preferences.sqlite3 after)
if(after LESS storeSize)
  message(FATAL_ERROR "the store shrank from ${storeSize} to ${after} bytes")
endif()
