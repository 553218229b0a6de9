# A play recorded headless (a frame of one tick, or of three) replays headless to the same play:
# the same score, coins, distance, bosses and wreck, and the same trace; a record of another
# version or of other tables is refused with the difference named.
include(${CMAKE_CURRENT_LIST_DIR}/SameSummary.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(run name)
  execute_process(COMMAND ${TOVIRA} --headless --data-dir ${WORK}/data-${name} --summary-json ${WORK}/s-${name}.json
                          --trace ${WORK}/t-${name}.jsonl ${ARGN}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${name} (${ARGN}) exited with ${rc}: ${err}")
  endif()
  file(READ ${WORK}/s-${name}.json summary)
  set(summary-${name} "${summary}" PARENT_SCOPE)
endfunction()
function(same a b)
  same_summary("${a} against ${b}" "${summary-${a}}" "${summary-${b}}" score coins distance bosses bossesMet wreckedAt
               stage hp)
endfunction()

run(played --scene play --bot --seed 5 --seconds 400 --record ${WORK}/play.tovira)
run(replayed --replay ${WORK}/play.tovira)  # as long as the record
same(played replayed)
string(JSON score GET "${summary-played}" score)
if(score LESS 10)
  message(FATAL_ERROR "the bot scored ${score}: the replay says little\n${summary-played}")
endif()
# A replay is no play of this player's: its coins and score are kept nowhere.
if(EXISTS ${WORK}/data-replayed/preferences.sqlite3)
  message(FATAL_ERROR "the replay saved progress in ${WORK}/data-replayed")
endif()
# The trace's times come from the same ticks: the two traces are the same but for the run's
# first line.
file(STRINGS ${WORK}/t-played.jsonl trace-played)
file(STRINGS ${WORK}/t-replayed.jsonl trace-replayed)
if(NOT trace-played STREQUAL trace-replayed)
  message(FATAL_ERROR "the replay's trace differs: compare ${WORK}/t-played.jsonl and ${WORK}/t-replayed.jsonl")
endif()

# Frames of three ticks record the same kind of play, which replays at one tick a frame.
run(coarse --scene play --bot --seed 9 --dt 0.05 --seconds 300 --record ${WORK}/coarse.tovira)
run(coarse-replayed --replay ${WORK}/coarse.tovira)
same(coarse coarse-replayed)

# The kept best play replays too.
run(best --replay ${WORK}/data-played/best-play.tovira)
same(played best)

file(READ ${WORK}/play.tovira record)
foreach(case "version|game [^\n]*|game 9.9.9|recorded by version 9.9.9"
             "tables|tables [0-9a-f]*|tables 0000000000000000|other designer tables"
             "cut short|inputs [0-9]+\n.*|inputs 3\n1L|cut short"
             "garbage|^tovira-play 1|{\"score\": 2147483647}|not a play record")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 from)
  list(GET parts 2 to)
  list(GET parts 3 reason)
  string(REGEX REPLACE "${from}" "${to}" tampered "${record}")
  file(WRITE ${WORK}/tampered.tovira "${tampered}")
  execute_process(COMMAND ${TOVIRA} --headless --replay ${WORK}/tampered.tovira --data-dir ${WORK}/data-t
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${reason}")
    message(FATAL_ERROR "${name}: expected exit 2 naming '${reason}', got ${rc}: ${err}")
  endif()
endforeach()
message(STATUS "recorded and replayed to the same play: ${summary-played}")
