# A script line the program cannot read is refused with its line number, before anything runs.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/input.txt "0.5 down 270 480\n0.6 wiggle\n")
execute_process(COMMAND ${TOVIRA} --headless --frames 10 --data-dir ${WORK}/data --input ${WORK}/input.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "expected exit code 2 for a bad input script, got ${rc}")
endif()
if(NOT err MATCHES "input.txt:2: unknown event \"wiggle\"")
  message(FATAL_ERROR "the error does not name the line: ${err}")
endif()
