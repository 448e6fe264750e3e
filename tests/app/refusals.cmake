# Command lines the program must refuse with exit status 2 and one line naming the option,
# without starting the game. Included from tests/app/CMakeLists.txt, this file adds the test; the
# test runs this same file again as a script (cmake -P).
#
# Each case is "expected message|argument|argument…".
#   - Game times the headless host cannot count in its frames used to wrap and exit at once.
#   - Leading spaces and hex in numbers used to be read ("--seed ' -1'" became 2^64 − 1).
#   - --seconds with --autoplay used to be ignored without a word.
#   - An unknown skill in the window is refused as in headless runs.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME App.RefusesCommandLinesItCannotRun
    COMMAND ${CMAKE_COMMAND} -DFROSTMILL=$<TARGET_FILE:frostmill>
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/refusals -P ${CMAKE_CURRENT_LIST_FILE})
  return()
endif()

set(cases
  "--seconds needs|--headless|--seconds|4e7"
  "--seconds needs|--headless|--seconds|1e9"
  "--seconds needs|--headless|--seconds|1e39"
  "--seconds needs|--headless|--seconds|10000001"
  "--seconds needs|--headless|--seconds| 2"
  "--seconds needs|--headless|--seconds|0x10"
  "--seconds needs|--headless|--seconds|inf"
  "--seed needs|--headless|--seed| -1"
  "--seed needs|--headless|--seed|-1"
  "--seed needs|--headless|--seed|0x10"
  "--seed needs|--headless|--seed|+5"
  "--autoplay needs|--headless|--autoplay| 3"
  "--at needs|--screenshot|x.png|--at|1e39"
  "--seconds does not go with --autoplay|--headless|--seconds|5|--autoplay|1"
  "--skill needs|--skill|bogus|--autoplay|1"
)
file(REMOVE_RECURSE ${WORK})
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  list(POP_FRONT args expected)
  execute_process(COMMAND ${FROSTMILL} ${args} --save-dir ${WORK}/save
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "'${args}': expected exit status 2, got ${rc}\n${err}")
  endif()
  string(FIND "${err}" "frostmill: ${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${args}': expected '${expected}' on stderr, got:\n${err}")
  endif()
  if(EXISTS ${WORK}/save)
    message(FATAL_ERROR "'${args}': a refused command line left a save directory")
  endif()
endforeach()
# The largest game time the host can run is still taken.
execute_process(COMMAND ${FROSTMILL} --headless --seconds 0.5 --save-dir ${WORK}/save RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--seconds 0.5 exited with ${rc}")
endif()
file(REMOVE_RECURSE ${WORK})
