# Each kind of run wires every service it may use: none of them meets a service nobody wired,
# which would say "nothing was wired" on the console and quietly do nothing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(runs
  "start|--bot|--seconds|40"
  "play|--scene|play|--bot|--seconds|20"
  "test|--scene|test|--seconds|1"
  "ranking|--print-ranking"
  "server|--server|http://127.0.0.1:9|--seconds|5")
foreach(run ${runs})
  string(REPLACE "|" ";" args "${run}")
  list(POP_FRONT args name)
  execute_process(COMMAND ${TOVIRA} --headless --data-dir ${WORK}/data-${name} ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 AND NOT name STREQUAL "server")
    message(FATAL_ERROR "the ${name} run exited with ${rc}:\n${err}")
  endif()
  if("${out}${err}" MATCHES "[^\n]*nothing was wired[^\n]*")
    message(FATAL_ERROR "the ${name} run met a service nobody wired: ${CMAKE_MATCH_0}")
  endif()
endforeach()
