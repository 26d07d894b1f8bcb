# Whole-game runs of the program itself: the autoplay bot over ten seeds, the monkey on every screen,
# the --help listing; and the long runs, labelled `long` (bash tools/test.sh --long): the monkey for
# 100,000 events on every screen and the one-hour soak (in e2e_tests, see monkey_* and autoplay_*).
if(NOT TARGET pan-and-plate)
  return()
endif()

set(pp_whole_dir ${CMAKE_CURRENT_BINARY_DIR}/whole-runs)
file(MAKE_DIRECTORY ${pp_whole_dir})

# A headless run with the null renderer and a fresh data folder (levels 3 and 4 locked, as on a new
# install). The first argument after the name is the folder's name, the rest the program's options.
function(pp_whole_run name data)
  add_test(NAME ${name}
           COMMAND sh -c "d=\"$1\"; shift; rm -rf \"$d\" && exec \"$0\" --headless --renderer null --data \"$d\" \"$@\""
                   $<TARGET_FILE:pan-and-plate> ${pp_whole_dir}/${data} ${ARGN})
  # The exit status decides; a sanitizer's report fails the run even where it does not stop it, and
  # so does a misuse the engine refused (a "misuse: " line).
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                       FAIL_REGULAR_EXPRESSION "runtime error|Sanitizer|misuse: ")
endfunction()

# The whole-program check itself: a touch that begins twice (a lost finger-up) is refused with a
# "misuse: " line on standard error, the line the runs above fail on.
file(WRITE ${pp_whole_dir}/touch-twice.script "wait 1\ndown 1 300 300\ndown 1 300 300\nup 1 300 300\nwait 1\n")
add_test(NAME whole_run_reports_misuse
         COMMAND $<TARGET_FILE:pan-and-plate> --headless --renderer null --data ${pp_whole_dir}/misuse
                 --script ${pp_whole_dir}/touch-twice.script)
set_tests_properties(whole_run_reports_misuse PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                     PASS_REGULAR_EXPRESSION "misuse: EventDispatcher: touch 1 began twice")

# Autoplay: all four levels from the splash screen, the rewarded video watched for levels 3 and 4;
# exit status 0 only when every level was completed (the bot's summary line says so too).
foreach(seed RANGE 1 10)
  pp_whole_run(autoplay_seed_${seed} autoplay-${seed} --autoplay --seed ${seed})
  set_tests_properties(autoplay_seed_${seed} PROPERTIES LABELS "autoplay" TIMEOUT 600)
endforeach()
# One with headless GL, drawn as the program draws: its pictures decoded ahead on the worker within
# the budget the textures waiting for their upload share (the null renderer uploads nothing, so
# the runs above never wait on it).
add_test(NAME autoplay_gl
         COMMAND sh -c "rm -rf \"$1\" && exec \"$0\" --headless --renderer gl --window 480x800 --data \"$1\" --autoplay"
                 $<TARGET_FILE:pan-and-plate> ${pp_whole_dir}/autoplay-gl)
set_tests_properties(autoplay_gl PROPERTIES LABELS "autoplay" TIMEOUT 900 ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                     FAIL_REGULAR_EXPRESSION "runtime error|Sanitizer|misuse: ")
# The same with a palm resting near a lower corner through every gesture.
foreach(seed RANGE 1 10)
  pp_whole_run(autoplay_palm_seed_${seed} autoplay-palm-${seed} --autoplay --autoplay-palm --seed ${seed})
  set_tests_properties(autoplay_palm_seed_${seed} PROPERTIES LABELS "autoplay" TIMEOUT 600)
endforeach()
# The same with the advertisements shown (a house card over level selection on every visit).
pp_whole_run(autoplay_ads_all autoplay-ads-all --autoplay --seed 21 --ads all)
pp_whole_run(autoplay_ads_grant autoplay-ads-grant --autoplay --seed 22 --ads grant)
set_tests_properties(autoplay_ads_all autoplay_ads_grant PROPERTIES LABELS "autoplay" TIMEOUT 600)

# --help lists the bot and the monkey; bad values are refused with status 2.
add_test(NAME autoplay_help COMMAND $<TARGET_FILE:pan-and-plate> --help)
set_tests_properties(autoplay_help PROPERTIES
                     PASS_REGULAR_EXPRESSION "--autoplay .*--monkey EVENTS.*--autoplay-palm.*--autoplay-levels LIST")
foreach(bad "--monkey;0" "--monkey;-3" "--monkey;many" "--autoplay-levels;1,1" "--autoplay-levels;5")
  string(REPLACE ";" "_" bad_name "${bad}")
  string(REPLACE "-" "" bad_name "${bad_name}")
  string(REPLACE "," "_" bad_name "${bad_name}")
  add_test(NAME autoplay_refuses_${bad_name}
           COMMAND sh -c "\"$0\" \"$@\"; test $? -eq 2" $<TARGET_FILE:pan-and-plate> --headless --autoplay ${bad})
endforeach()

# A mesh cut short on a line boundary (CommonBG.mesh after its first line) is refused by name and the
# frying station's background drawn whole: the frame is the one the intact assets give. Skipped (77)
# where no GL context can be had (a null-renderer run writes no screenshot).
set(pp_cut_args --headless --start 6 --level 1 --seconds 12 --window 390x844)
add_test(NAME cut_mesh_draws_the_picture_whole
         COMMAND sh -c "exe=\"$0\"; d=\"$1\"; a=\"$2\"; shift 3; rm -rf \"$d\" && mkdir -p \"$d\" && cp -r \"$a\" \"$d/assets\" &&
                        head -n 1 \"$a/CommonBG.mesh\" > \"$d/assets/CommonBG.mesh\" &&
                        \"$exe\" \"$@\" --data \"$d/whole\" --screenshot \"$d/whole.png\" || exit 1
                        [ -f \"$d/whole.png\" ] || exit 77
                        out=$(\"$exe\" \"$@\" --assets \"$d/assets\" --data \"$d/cut\" --screenshot \"$d/cut.png\" 2>&1) || exit 1
                        echo \"$out\" | grep 'CommonBG.mesh.*cut short' || exit 1
                        cmp \"$d/whole.png\" \"$d/cut.png\""
                 $<TARGET_FILE:pan-and-plate> ${pp_whole_dir}/cut-mesh ${PP_ASSET_DIR} -- ${pp_cut_args})
set_tests_properties(cut_mesh_draws_the_picture_whole PROPERTIES SKIP_RETURN_CODE 77
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy")

# What the run could not draw, write or open is refused at start with status 2, naming the value:
# a window of gigabytes, a settings folder that is a file, a screenshot in no folder, and a more-apps
# address the overlay host would refuse after the gate.
set(pp_refusal 0)
foreach(bad "--window;16384x16384" "--data;${CMAKE_SOURCE_DIR}/README.md" "--screenshot;/no-such-folder/shot.png"
        "--more-apps-url;javascript:alert(1)" "--more-apps-url;file:///etc/passwd")
  list(GET bad 0 bad_option)
  list(GET bad 1 bad_value)
  string(REGEX REPLACE "[^a-z]+" "_" bad_name "${bad_option}")
  math(EXPR pp_refusal "${pp_refusal} + 1")
  add_test(NAME program_refuses${bad_name}${pp_refusal}
           COMMAND sh -c "v=\"$1\"; shift; out=$(\"$0\" \"$@\" 2>&1); s=$?; echo \"$out\"; test $s -eq 2 && case \"$out\" in *\"'$v'\"*) true;; *) false;; esac"
                   $<TARGET_FILE:pan-and-plate> ${bad_value} --headless --renderer null --seconds 1 ${bad})
endforeach()

# The monkey, a short run on every screen (99: a loading screen that never leaves), and a long one.
# The screens' codes are read from the scene codes' enum, so a new screen gets its runs.
file(STRINGS ${CMAKE_SOURCE_DIR}/game/shell/SceneCodes.h pp_scene_lines REGEX "^ *kScene[A-Za-z]+ = [0-9]+,")
set(pp_scene_codes "")
foreach(line IN LISTS pp_scene_lines)
  string(REGEX REPLACE "^ *kScene[A-Za-z]+ = ([0-9]+),.*" "\\1" code "${line}")
  list(APPEND pp_scene_codes ${code})
endforeach()
if(NOT pp_scene_codes)
  message(FATAL_ERROR "no scene codes read from game/shell/SceneCodes.h")
endif()
foreach(code ${pp_scene_codes} 99)
  pp_whole_run(monkey_start_${code} monkey-${code} --monkey 4000 --start ${code} --seed ${code})
  set_tests_properties(monkey_start_${code} PROPERTIES LABELS "monkey" TIMEOUT 600)
  pp_whole_run(monkey_long_${code} monkey-long-${code} --monkey 100000 --start ${code} --seed ${code}0)
  set_tests_properties(monkey_long_${code} PROPERTIES LABELS "long;monkey" TIMEOUT 3600)
endforeach()
# From the splash screen, the monkey wanders wherever it gets (through the exit popup's Yes and new
# launches too).
pp_whole_run(monkey_from_splash monkey-splash --monkey 20000 --seed 77)
set_tests_properties(monkey_from_splash PROPERTIES LABELS "monkey" TIMEOUT 600)

# The long in-process runs of e2e_tests (disabled in the normal suite): every asset file damaged in
# turn, and the one-hour soak of autoplay loops.
if(TARGET e2e_tests)
  add_test(NAME faults_every_asset_file
           COMMAND e2e_tests --gtest_also_run_disabled_tests --gtest_filter=Faults.DISABLED_EveryAssetFileInTurn)
  add_test(NAME soak_one_hour
           COMMAND e2e_tests --gtest_also_run_disabled_tests --gtest_filter=AutoplaySoak.DISABLED_*)
  set_tests_properties(faults_every_asset_file soak_one_hour PROPERTIES LABELS "long" TIMEOUT 10800
                       ENVIRONMENT "PAN_AND_PLATE_ASSETS=${PP_ASSET_DIR};SDL_AUDIODRIVER=dummy")
endif()
