# A tap on a widget that is not on screen stops the run with the script's line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/input.txt "# the title comes after the start-up screen\n7.5 tap AboutButton\n8.0 tap NoSuchButton\n")
execute_process(COMMAND ${TOVIRA} --headless --seconds 20 --data-dir ${WORK}/data --input ${WORK}/input.txt
                        --trace ${WORK}/trace.jsonl
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "expected exit code 2 for a tap on a missing widget, got ${rc}: ${err}")
endif()
if(NOT err MATCHES "input.txt:3: no visible widget named \"NoSuchButton\"")
  message(FATAL_ERROR "the error does not name the line: ${err}")
endif()
file(READ ${WORK}/trace.jsonl trace)
if(NOT trace MATCHES "\"event\":\"dialog\",\"dialogEvent\":\"open\",\"name\":\"AboutDialog\"")
  message(FATAL_ERROR "the tap on AboutButton opened no dialog:\n${trace}")
endif()
