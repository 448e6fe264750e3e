# The built-in player, run as a user would run it. Included from tests/app/CMakeLists.txt, this
# file adds the tests; each test runs this same file again as a script (cmake -P) that starts the
# program and checks what it printed.
#
#   perfect  10 levels on a fresh save: 10 lines, levels 1..10, 3 stars and +900 coins each; a
#            second run on the same save continues at level 11 with the coins kept.
#   seeded   the same --seed gives the same lines, for the human-like player.
#   random   the random player ends every level it plays (failures included) and exits 0.
#   fresh    without --seed each run logs the fresh seed it took ("seed N") and two runs play
#            differently; --seed with the logged number replays a run line for line.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  foreach(check perfect seeded random fresh)
    add_test(NAME App.Autoplay.${check}
      COMMAND ${CMAKE_COMMAND} -DFROSTMILL=$<TARGET_FILE:frostmill> -DCHECK=${check}
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/autoplay-${check} -P ${CMAKE_CURRENT_LIST_FILE})
    # Whole runs of many levels: started early in a parallel run (see frostmill_test's COST).
    set_tests_properties(App.Autoplay.${check} PROPERTIES COST 60)
  endforeach()
  return()
endif()

# ---- Script mode ----

# Runs the program with `args` on save directory `dir`; `out_var` receives its stdout.
function(run_frostmill out_var dir)
  execute_process(COMMAND ${FROSTMILL} --headless --save-dir ${dir} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "frostmill ${ARGN} exited with ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Splits the printed lines into the list `prefix`_LINES and checks each is one result line.
function(parse_lines prefix text expected)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines count)
  if(NOT count EQUAL expected)
    message(FATAL_ERROR "expected ${expected} lines, got ${count}:\n${text}")
  endif()
  set(i 0)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^{\"level\":([0-9]+),\"levelId\":([0-9]+),\"stars\":([0-3]),\"reward\":([0-9]+),\"coins\":([0-9]+),\"outcome\":\"(served|early|late)\"}$")
      message(FATAL_ERROR "not a result line: '${line}'")
    endif()
    set(${prefix}_${i}_LEVEL ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${prefix}_${i}_STARS ${CMAKE_MATCH_3} PARENT_SCOPE)
    set(${prefix}_${i}_REWARD ${CMAKE_MATCH_4} PARENT_SCOPE)
    set(${prefix}_${i}_COINS ${CMAKE_MATCH_5} PARENT_SCOPE)
    set(${prefix}_${i}_OUTCOME ${CMAKE_MATCH_6} PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: expected ${expected}, got ${actual}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

if(CHECK STREQUAL "perfect")
  run_frostmill(first ${WORK}/save --autoplay 10 --skill perfect)
  parse_lines(R "${first}" 10)
  foreach(i RANGE 0 9)
    math(EXPR level "${i} + 1")
    math(EXPR coins "900 * (${i} + 1)")
    expect("line ${i} level" ${R_${i}_LEVEL} ${level})
    expect("line ${i} stars" ${R_${i}_STARS} 3)
    expect("line ${i} reward" ${R_${i}_REWARD} 900)
    expect("line ${i} coins" ${R_${i}_COINS} ${coins})
    expect("line ${i} outcome" ${R_${i}_OUTCOME} served)
  endforeach()
  # The saved progress carries over to the next run.
  run_frostmill(second ${WORK}/save --autoplay 1 --skill perfect)
  parse_lines(S "${second}" 1)
  expect("continued level" ${S_0_LEVEL} 11)
  expect("continued coins" ${S_0_COINS} 9900)
elseif(CHECK STREQUAL "seeded")
  run_frostmill(a ${WORK}/a --autoplay 3 --skill good --seed 11)
  run_frostmill(b ${WORK}/b --autoplay 3 --skill good --seed 11)
  parse_lines(A "${a}" 3)
  expect("same seed, same run" "${b}" "${a}")
elseif(CHECK STREQUAL "random")
  run_frostmill(out ${WORK}/save --autoplay 4 --skill random --seed 3)
  parse_lines(R "${out}" 4)
  set(coins 0)
  foreach(i RANGE 0 3)
    math(EXPR coins "${coins} + ${R_${i}_REWARD}")
    expect("line ${i} coins" ${R_${i}_COINS} ${coins})
  endforeach()
elseif(CHECK STREQUAL "fresh")
  # One run as the game plays it: its result lines and its info log without the seed line and the
  # save directory's name, which differ between runs anyway.
  function(play_logged prefix dir)
    execute_process(COMMAND ${FROSTMILL} --headless --save-dir ${dir} --autoplay 3 --skill random
                            --log-level info ${ARGN}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 300)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "frostmill ${ARGN} exited with ${rc}\n${err}")
    endif()
    if(NOT err MATCHES "\\[info\\] seed ([0-9]+)\n")
      message(FATAL_ERROR "no 'seed N' line in the log:\n${err}")
    endif()
    set(${prefix}_SEED ${CMAKE_MATCH_1} PARENT_SCOPE)
    string(REGEX REPLACE "\\[info\\] seed [0-9]+\n" "" err "${err}")
    string(REPLACE "${dir}" "SAVE" err "${err}")
    set(${prefix}_RUN "${out}${err}" PARENT_SCOPE)
  endfunction()
  play_logged(A ${WORK}/a)
  play_logged(B ${WORK}/b)
  if(A_SEED STREQUAL B_SEED)
    message(FATAL_ERROR "two launches took the same seed ${A_SEED}")
  endif()
  if(A_RUN STREQUAL B_RUN)
    message(FATAL_ERROR "two launches without --seed played the same game:\n${A_RUN}")
  endif()
  play_logged(C ${WORK}/c --seed ${A_SEED})
  expect("logged seed" ${C_SEED} ${A_SEED})
  expect("the logged seed replays the run" "${C_RUN}" "${A_RUN}")
else()
  message(FATAL_ERROR "unknown check '${CHECK}'")
endif()

file(REMOVE_RECURSE ${WORK})
