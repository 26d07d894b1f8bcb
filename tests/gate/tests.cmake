# Whole-program runs of the parental gate: the program launched afresh each time, the gate opened
# from the main menu's more-apps control, read back from the gate's trace line.
if(NOT TARGET pan-and-plate)
  return()
endif()
set(pp_gate_dir ${CMAKE_CURRENT_BINARY_DIR}/gate-runs)

# A child who saw one gate's number must not pass the next launch's with it.
add_test(NAME gate_first_numbers_differ_by_launch
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/first_numbers.sh $<TARGET_FILE:pan-and-plate> ${pp_gate_dir}/first 100 3)
set_tests_properties(gate_first_numbers_differ_by_launch PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 600
                     FAIL_REGULAR_EXPRESSION "runtime error|Sanitizer|misuse: ")
