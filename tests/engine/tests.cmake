# Platform test programs: the demo program on the runner (scripted runs, exit codes, traces) and the
# windowed run under Xvfb compared with the headless one.
set(PP_PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/programs)

add_executable(platform_demo ${PP_PROGRAMS}/platform_demo.cpp ${PP_PROGRAMS}/DemoApp.cpp)
target_link_libraries(platform_demo PRIVATE engine)

add_executable(png_compare ${PP_PROGRAMS}/png_compare.cpp)
target_include_directories(png_compare PRIVATE ${STB_INCLUDE_DIR})

if(TARGET engine_tests)
  # The image checks decode PNG files as stored, with the engine's own decoder.
  target_include_directories(engine_tests PRIVATE ${STB_INCLUDE_DIR})
  add_dependencies(engine_tests platform_demo)
  target_compile_definitions(engine_tests PRIVATE PP_PLATFORM_DEMO="$<TARGET_FILE:platform_demo>")
  target_sources(engine_tests PRIVATE ${PP_PROGRAMS}/DemoApp.cpp)
endif()

add_test(NAME platform_window_matches_headless
         COMMAND sh ${PP_PROGRAMS}/window_test.sh $<TARGET_FILE:platform_demo> $<TARGET_FILE:png_compare>
                 ${CMAKE_CURRENT_BINARY_DIR}/platform_window_test)
set_tests_properties(platform_window_matches_headless PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy")

include(${CMAKE_CURRENT_LIST_DIR}/store.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/render_gl_desktop.cmake)
