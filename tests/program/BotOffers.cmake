cmake_policy(SET CMP0057 NEW)
# The end of a play as the bot meets it, in three runs: taking the offers, declining them, and
# with every advertisement failing. Each run's trace carries the analytics events in the order
# sent, and analytics.jsonl in the data folder holds each of them exactly once, in that order.

# The names of a trace's analytics, dialog and ad lines in order, and a digest of each analytics
# line (its kind, name and parameters) to match against analytics.jsonl.
function(read_trace file out_sequence out_uuids)
  file(STRINGS ${file} lines)
  set(sequence "")
  set(uuids "")
  foreach(line IN LISTS lines)
    string(JSON event GET "${line}" event)
    if(event STREQUAL "analytics")
      string(JSON kind GET "${line}" kind)
      string(JSON name GET "${line}" name)
      string(JSON params GET "${line}" params)
      list(APPEND sequence "${name}")
      string(MD5 key "${kind}${name}${params}")
      list(APPEND uuids "${key}")
    elseif(event STREQUAL "dialog")
      string(JSON name GET "${line}" name)
      string(JSON what GET "${line}" dialogEvent)
      list(APPEND sequence "${name}:${what}")
    elseif(event STREQUAL "ad")
      string(JSON unit GET "${line}" unit)
      string(JSON result GET "${line}" result)
      list(APPEND sequence "ad:${unit}:${result}")
    endif()
  endforeach()
  set(${out_sequence} "${sequence}" PARENT_SCOPE)
  set(${out_uuids} "${uuids}" PARENT_SCOPE)
endfunction()

# Fails unless `expected` (a list) appears in `sequence` in that order, each right after the
# one before among the names of the same kind (analytics events, dialogs, ad results).
function(expect_in_order label sequence expected)
  string(JOIN "|" haystack ${sequence})
  string(JOIN "|" needle ${expected})
  string(FIND "|${haystack}|" "|${needle}|" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${label}: expected, in a row:\n  ${needle}\nin:\n  ${haystack}")
  endif()
endfunction()

function(run label)
  set(dir ${WORK}/${label})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${TOVIRA} --headless --bot --keep-playing --data-dir ${dir}/data
                          --trace ${dir}/trace.jsonl ${ARGN}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${label}: tovira exited with ${rc}: ${err}")
  endif()
  if(err MATCHES "\\[error\\]")
    message(FATAL_ERROR "${label}: errors in the log:\n${err}")
  endif()
  read_trace(${dir}/trace.jsonl sequence uuids)
  file(STRINGS ${dir}/data/analytics.jsonl stored)
  set(storedUuids "")
  set(storedEvents "")
  foreach(line IN LISTS stored)
    string(JSON uuid GET "${line}" uuid)
    list(APPEND storedUuids "${uuid}")
    string(JSON kind GET "${line}" kind)
    string(JSON name GET "${line}" name)
    string(JSON params GET "${line}" params)
    string(MD5 key "${kind}${name}${params}")
    list(APPEND storedEvents "${key}")
  endforeach()
  set(distinct ${storedUuids})
  list(REMOVE_DUPLICATES distinct)
  list(LENGTH distinct distinctCount)
  list(LENGTH storedUuids storedCount)
  if(NOT distinctCount EQUAL storedCount)
    message(FATAL_ERROR "${label}: analytics.jsonl holds an event twice")
  endif()
  if(NOT "${storedEvents}" STREQUAL "${uuids}")
    list(LENGTH uuids sent)
    list(LENGTH storedUuids kept)
    message(FATAL_ERROR "${label}: analytics.jsonl (${kept} events) does not hold the trace's ${sent} events "
                        "in order")
  endif()
  set(sequence "${sequence}" PARENT_SCOPE)
endfunction()

# The course's drops are random, so how many plays end within a run varies; the first wreck
# comes within a few minutes.
run(take --seconds 1800)
expect_in_order(take "${sequence}" "ContinueDialog:open;ContinueDialog:close;game_continue;af_game_continue")
expect_in_order(take "${sequence}"
  "ad:house-reward-continue:Show;ads_reward_continue_view;af_ads_reward_continue_view;ad:house-reward-continue:Reward;ads_reward_continue_finish;af_ads_reward_continue_finish")
if("GameoverDialog:close" IN_LIST sequence)
  expect_in_order(take "${sequence}" "GameoverDialog:close;coin_get_double;af_coin_get_double")
endif()

run(decline --seconds 1800 --bot-decline)
expect_in_order(decline "${sequence}" "ContinueDialog:close;game_over;af_game_over")
expect_in_order(decline "${sequence}" "GameoverDialog:close;coin_get_single;af_coin_get_single")
list(FIND sequence "coin_get_single" first)
list(SUBLIST sequence ${first} -1 rest)
list(REMOVE_AT rest 0)
if("coin_get_single" IN_LIST rest)
  # The second end of a play shows the interstitial.
  expect_in_order(decline "${rest}"
    "coin_get_single;af_coin_get_single;ad:house-interstitial-home:Show;ads_interstatial_home_view")
endif()

run(fail --seconds 1200 --ads fail)
expect_in_order(fail "${sequence}"
  "game_continue;af_game_continue;ad:house-reward-continue:Error;ErrorDialog:open;ErrorDialog:close;ContinueDialog:open")
message(STATUS "the offers, the declines and the failures ended as they should")

# The bot pauses 20 s into its first play, at about 30 s of the run, for 3 s: the distance
# sailed stands still while the dialog is open. One seed for both runs: without one, each play
# sails the seed of a ticket of its own.
foreach(seconds 31 33)
  file(REMOVE_RECURSE ${WORK}/pause-${seconds})
  execute_process(COMMAND ${TOVIRA} --headless --bot --bot-pause --seed 3 --seconds ${seconds}
                          --data-dir ${WORK}/pause-${seconds} --summary-json ${WORK}/pause-${seconds}.json
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--bot-pause: tovira exited with ${rc}: ${err}")
  endif()
  file(READ ${WORK}/pause-${seconds}.json summary)
  string(JSON distance${seconds} GET "${summary}" distance)
endforeach()
if(NOT distance31 EQUAL distance33 OR distance31 LESS 1)
  message(FATAL_ERROR "the distance moved while paused: ${distance31} at 31 s, ${distance33} at 33 s")
endif()
