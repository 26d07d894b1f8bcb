# The window's desktop GL fallback: the game's menu with GL ES refused (a preloaded shim over
# SDL_GL_CreateContext) against the same menu on GL ES, under Xvfb.
if(TARGET pan-and-plate AND NOT EMSCRIPTEN)
  add_library(refuse_gles MODULE ${CMAKE_CURRENT_LIST_DIR}/gl_desktop/refuse_gles.c)
  target_include_directories(refuse_gles PRIVATE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(refuse_gles PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(refuse_gles PROPERTIES PREFIX "")
  add_test(NAME render_gl_desktop_window_matches_gles
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/gl_desktop/desktop_gl_window_test.sh $<TARGET_FILE:pan-and-plate>
                   $<TARGET_FILE:refuse_gles> $<TARGET_FILE:png_compare> ${CMAKE_CURRENT_BINARY_DIR}/render_gl_desktop)
  set_tests_properties(render_gl_desktop_window_matches_gles PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;PAN_AND_PLATE_ASSETS=${PP_ASSET_DIR}")
endif()
