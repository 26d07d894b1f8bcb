# Whole-program runs of the parental gate: the program launched afresh each time, the gate opened
# from the main menu's more-apps control, read back from the gate's trace line.
if(NOT TARGET pan-and-plate)
  return()
endif()
set(pp_gate_dir ${CMAKE_CURRENT_BINARY_DIR}/gate-runs)

# A child who saw one gate's number must not pass the next launch's with it. A fixed stream asks
# the same number in all 100 launches; fair draws put one number in 4 of them about once in 250
# runs, in 6 about once in 500,000, so the bound is 5: the test does not fail by chance.
add_test(NAME gate_first_numbers_differ_by_launch
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/first_numbers.sh $<TARGET_FILE:pan-and-plate> ${pp_gate_dir}/first 100 5)
set_tests_properties(gate_first_numbers_differ_by_launch PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 600
                     FAIL_REGULAR_EXPRESSION "runtime error|Sanitizer|misuse: ")

# The gate's language: the system's (LC_ALL, LC_MESSAGES, LANG: the first the gate has), English
# for one it lacks, and --lang over both. The locale variables the test does not name are unset.
function(pp_gate_language name shown)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENV;OPTIONS")
  add_test(NAME gate_language_${name}
           COMMAND env -u LC_ALL -u LC_MESSAGES -u LANG ${arg_ENV} sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/open_gate.sh
                   $<TARGET_FILE:pan-and-plate> ${pp_gate_dir}/lang-${name} ${arg_OPTIONS})
  set_tests_properties(gate_language_${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                       PASS_REGULAR_EXPRESSION "\"lang\":\"${shown}\"" FAIL_REGULAR_EXPRESSION "misuse: ")
endfunction()
pp_gate_language(from_lang de ENV LANG=de_DE.UTF-8)
pp_gate_language(lc_all_first ru ENV LANG=de_DE.UTF-8 LC_ALL=ru_RU.UTF-8)
pp_gate_language(unknown_is_english en ENV LANG=sw_KE.UTF-8)
pp_gate_language(forced_over_the_environment fr ENV LANG=de_DE.UTF-8 LC_ALL=it_IT.UTF-8 OPTIONS --lang fr)

# --lang is listed, and a language the gate lacks is refused at start (status 2).
add_test(NAME gate_language_in_help COMMAND $<TARGET_FILE:pan-and-plate> --help)
set_tests_properties(gate_language_in_help PROPERTIES PASS_REGULAR_EXPRESSION "--lang CODE +the parental gate's language")
add_test(NAME gate_language_refuses_unknown
         COMMAND sh -c "\"$0\" --headless --renderer null --lang xx; test $? -eq 2" $<TARGET_FILE:pan-and-plate>)

# The gate's pictures are what tools/art/gate_words.py's table draws, in the font the build installs
# (fonts-comfortaa), which has every letter of every language.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME gate_words_as_the_table_draws_them
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/art/gate_words.py ${CMAKE_SOURCE_DIR})
endif()
