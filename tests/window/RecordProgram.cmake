# Plays recorded in a window (frames as uneven as the machine makes them) and in the screenshot
# mode replay headless to the same score, coins, distance and bosses.
include(${CMAKE_CURRENT_LIST_DIR}/../program/SameSummary.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(check name)
  execute_process(COMMAND ${TOVIRA} --scene play --bot --seed 5 --start-distance 200 --data-dir ${WORK}/data-${name}
                          --summary-json ${WORK}/s-${name}.json --record ${WORK}/${name}.tovira ${ARGN}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${name} run exited with ${rc}: ${err}")
  endif()
  execute_process(COMMAND ${TOVIRA} --headless --replay ${WORK}/${name}.tovira --data-dir ${WORK}/data-${name}-replay
                          --summary-json ${WORK}/r-${name}.json
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the replay of the ${name} run exited with ${rc}: ${err}")
  endif()
  file(READ ${WORK}/s-${name}.json played)
  file(READ ${WORK}/r-${name}.json replayed)
  same_summary("${name}, as played and replayed" "${played}" "${replayed}" score coins distance bosses stage hp)
  string(JSON distance GET "${played}" distance)
  if(distance LESS 5)
    message(FATAL_ERROR "${name}: the ship sailed ${distance} units; the replay says little\n${played}")
  endif()
  file(READ ${WORK}/${name}.tovira record)
  if(NOT record MATCHES "inputs [1-9]")
    message(FATAL_ERROR "${name}: the bot did nothing; the replay says little\n${record}")
  endif()
  message(STATUS "${name}: ${played}")
endfunction()
# Ticks, not frames, end the window's run: between the first play's wreck (about 19.5 s in) and
# the next play (2 s later), however slowly the machine draws, so that the distance compared is
# where the wreck stopped the ship.
check(window --seconds 21)
check(screenshot --screenshot ${WORK}/shot.png --frames 1200)

# A record watched in the window plays to the summary of its headless replay, and the window
# stays on its last frame (all the frames asked for) instead of closing when the ticks run out.
execute_process(COMMAND ${TOVIRA} --headless --scene play --bot --seed 5 --start-distance 200 --seconds 10
                        --data-dir ${WORK}/data-short --record ${WORK}/short.tovira
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the short headless play exited with ${rc}: ${err}")
endif()
foreach(mode window headless)
  set(flags --frames 780)
  if(mode STREQUAL "headless")
    set(flags --headless)
  endif()
  execute_process(COMMAND ${TOVIRA} ${flags} --replay ${WORK}/short.tovira --data-dir ${WORK}/data-watch-${mode}
                          --summary-json ${WORK}/watch-${mode}.json
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${mode} replay exited with ${rc}: ${err}")
  endif()
  file(READ ${WORK}/watch-${mode}.json watch-${mode})
endforeach()
same_summary("watched in the window and headless" "${watch-window}" "${watch-headless}" score coins distance bosses
             stage hp plays)
string(JSON frames GET "${watch-window}" frames)
if(NOT frames EQUAL 780)
  message(FATAL_ERROR "the window closed after ${frames} of 780 frames instead of holding the replay's end")
endif()
