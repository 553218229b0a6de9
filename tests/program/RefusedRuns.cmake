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

# A misspelt key in the ship table and in the ads table: every table follows one rule.
file(COPY ${SOURCE_DATA}/ DESTINATION ${WORK}/bad-ships)
file(READ ${SOURCE_DATA}/ships.json ships)
string(REPLACE "\"hearts\"" "\"heartz\"" ships "${ships}")
file(WRITE ${WORK}/bad-ships/ships.json "${ships}")
file(COPY ${SOURCE_DATA}/ DESTINATION ${WORK}/bad-ads)
file(READ ${SOURCE_DATA}/ads.json ads)
string(REPLACE "\"loadSeconds\"" "\"loadSecondsX\"" ads "${ads}")
file(WRITE ${WORK}/bad-ads/ads.json "${ads}")

# Good tables and a script, which no output of a run may replace.
file(COPY ${SOURCE_DATA}/ DESTINATION ${WORK}/tables)
file(WRITE ${WORK}/script.txt "# nothing to do\n")
string(REPEAT "x" 300 longName)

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
  "ships with a misspelt key|3|ships.json: /ships/0: unknown key \"heartz\"|--headless~--frames~5~DATA=${WORK}/bad-ships"
  "ads with a misspelt key|3|ads.json: unknown key \"loadSecondsX\"|--headless~--frames~5~DATA=${WORK}/bad-ads"
  "language of digits|2|--language 12: not a language code|--headless~--frames~5~--language~12"
  "summary over a table|2|is in the tables folder|--headless~--frames~5~--summary-json~${WORK}/tables/course.json~DATA=${WORK}/tables"
  "trace over the script|2|is the input script (--input)|--headless~--frames~5~--input~${WORK}/script.txt~--trace~${WORK}/script.txt"
  "trace and summary in one file|2|is the --trace file|--headless~--frames~5~--trace~${WORK}/same.json~--summary-json~${WORK}/same.json"
  "data folder name too long|2|longer than 255 bytes|--headless~--frames~5~--data-dir~${WORK}/${longName}/d"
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
  # A case of its own data folder names it.
  set(dataArgs --data-dir ${data})
  list(FIND args "--data-dir" own)
  if(NOT own EQUAL -1)
    set(dataArgs)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${TOVIRA} ${dataArgs} ${args}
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

# A language the texts have no column for shows English, as the README says, rather than
# being refused.
execute_process(COMMAND ${TOVIRA} --headless --frames 5 --data-dir ${data} --language xx
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--language xx: expected a run in English, got exit ${rc}: ${err}${out}")
endif()

# An empty folder name (a list cannot hold the empty argument) is no silent default.
execute_process(COMMAND ${TOVIRA} --headless --frames 5 --data-dir ""
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
string(FIND "${err}" "an empty name is no folder" at)
if(NOT rc EQUAL 2 OR at EQUAL -1)
  message(FATAL_ERROR "an empty --data-dir: expected exit 2 and a refusal, got ${rc}: ${err}${out}")
endif()

file(SIZE ${data}/preferences.sqlite3 after)
if(after LESS storeSize)
  message(FATAL_ERROR "the store shrank from ${storeSize} to ${after} bytes")
endif()

# A data folder its owner cannot search: the game runs on without saving and says so, rather
# than ending on an uncaught error. Root searches any folder, so as root the run is the
# nobody user's (setpriv), in a folder of its own.
find_program(SETPRIV setpriv)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(runAs)
set(closed ${WORK}/closed)
file(MAKE_DIRECTORY ${closed}/home ${closed}/data)
if(uid EQUAL 0 AND SETPRIV)
  execute_process(COMMAND chown -R 65534:65534 ${closed})
  set(runAs ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups)
endif()
if(NOT uid EQUAL 0 OR SETPRIV)
  foreach(mode 000 400 600)
    execute_process(COMMAND chmod ${mode} ${closed}/data)
    execute_process(COMMAND ${runAs} ${CMAKE_COMMAND} -E env HOME=${closed}/home TOVIRA_DATA_PATH=${SOURCE_DATA}
                            ${TOVIRA} --headless --frames 5 --data-dir ${closed}/data
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
    string(FIND "${err}" "cannot be written; progress will not be saved" said)
    if(NOT rc EQUAL 0 OR said EQUAL -1)
      message(FATAL_ERROR "a data folder of mode ${mode}: expected exit 0 and the fallback's message, got ${rc}: ${err}${out}")
    endif()
  endforeach()
  execute_process(COMMAND chmod 700 ${closed}/data)
endif()
