# Installing the desktop game the way a desktop expects (`cmake --install`, and the package of
# cmake/Package.cmake), under the usual paths below the prefix:
#   games/pan-and-plate                                  the program (a game: Debian's games folder)
#   share/pan-and-plate/                                 the built assets
#   share/applications/<id>.desktop                      the menu entry
#   share/icons/hicolor/<N>x<N>/apps/<id>.png, scalable/ the icon, rendered from the game's art
#   share/metainfo/<id>.metainfo.xml                     AppStream metadata for software centres
#   share/man/man6/pan-and-plate.6.gz                    the manual page (its options from --help)
#   share/doc/pan-and-plate/copyright, changelog.gz      the terms and the release notes
# The program finds its assets relative to its own executable (games/../share/pan-and-plate), so an
# installation moved as a whole keeps working; a program run from the build folder keeps using the
# build's assets.
include(GNUInstallDirs)

# The application's reverse-DNS id (PP_APP_ID, the top-level CMakeLists.txt with the version): the desktop
# entry, the icon and the AppStream file are named after it, and the window's class is the same.
set(PP_PROGRAM pan-and-plate)
set(PP_INSTALL_BINDIR games)
set(PP_MAINTAINER "The Pan & Plate developers <games@panandplate.org>")
# Screenshots are listed in the AppStream metadata only when the build is told where they will be
# published: no address is made up. `ninja metainfo_screenshots` renders the pictures to upload there.
set(PP_SCREENSHOT_BASE_URL "" CACHE STRING
    "https address of the folder the AppStream screenshots are published in (none: no screenshots listed)")

# ---- Where the program looks for its assets ---------------------------------------------------------
set(PP_INSTALL_ASSET_SUBDIR ${CMAKE_INSTALL_DATADIR}/pan-and-plate)
# Relative to the program's folder, so that the prefix may change at install time or afterwards.
file(RELATIVE_PATH pp_assets_from_bin /pp/${PP_INSTALL_BINDIR} /pp/${PP_INSTALL_ASSET_SUBDIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/engine/base/Assets.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             PP_INSTALLED_ASSET_DIR="${pp_assets_from_bin}" PP_BUILD_DIR="${CMAKE_BINARY_DIR}")

# ---- The program and its assets ---------------------------------------------------------------------
install(TARGETS pan-and-plate RUNTIME DESTINATION ${PP_INSTALL_BINDIR})
# Both picture sets (the double one in 2x/) with their meshes.
install(DIRECTORY ${PP_ASSET_DIR}/ DESTINATION ${PP_INSTALL_ASSET_SUBDIR}
        FILES_MATCHING PATTERN "*.png" PATTERN "*.mesh" PATTERN "*.mp3" PATTERN "*.plist" PATTERN "*.txt")

# ---- Menu entry and AppStream metadata --------------------------------------------------------------
set(PP_DESKTOP_FILE ${CMAKE_BINARY_DIR}/desktop/${PP_APP_ID}.desktop)
set(PP_METAINFO_FILE ${CMAKE_BINARY_DIR}/desktop/${PP_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/apps/desktop/pan-and-plate.desktop.in ${PP_DESKTOP_FILE} @ONLY)

# The screenshots: the menu, the frying station and the eating table, at the game's portrait shape.
set(pp_screenshots "menu|--start 1|The main menu" "frying|--start 6 --level 1|Frying an egg on the stove"
    "table|--start 3 --level 1 --liquid 2 --fill 80|The meal on the table")
function(pp_metainfo out base)
  set(PP_METAINFO_SCREENSHOTS "")
  if(base)
    string(APPEND PP_METAINFO_SCREENSHOTS "  <screenshots>\n")
    set(kind " type=\"default\"")
    foreach(s IN LISTS pp_screenshots)
      string(REPLACE "|" ";" s "${s}")
      list(GET s 0 name)
      list(GET s 2 caption)
      string(APPEND PP_METAINFO_SCREENSHOTS "    <screenshot${kind}>\n      <caption>${caption}</caption>\n"
             "      <image type=\"source\" width=\"600\" height=\"1000\">${base}/${name}.png</image>\n"
             "    </screenshot>\n")
      set(kind "")
    endforeach()
    string(APPEND PP_METAINFO_SCREENSHOTS "  </screenshots>\n")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/apps/desktop/metainfo.xml.in ${out} @ONLY)
endfunction()
if(PP_SCREENSHOT_BASE_URL AND NOT PP_SCREENSHOT_BASE_URL MATCHES "^https://[^ <>&\"]+$")
  message(FATAL_ERROR "PP_SCREENSHOT_BASE_URL must be an https address (got '${PP_SCREENSHOT_BASE_URL}')")
endif()
string(REGEX REPLACE "/+$" "" pp_shot_base "${PP_SCREENSHOT_BASE_URL}")
pp_metainfo(${PP_METAINFO_FILE} "${pp_shot_base}")
# The form with screenshots, validated by the tests even when this build lists none.
set(PP_METAINFO_SHOTS_SAMPLE ${CMAKE_BINARY_DIR}/desktop/with-screenshots/${PP_APP_ID}.metainfo.xml)
pp_metainfo(${PP_METAINFO_SHOTS_SAMPLE} "https://screenshots.invalid/pan-and-plate")

set(pp_shot_dir ${CMAKE_BINARY_DIR}/metainfo-screenshots)
set(pp_shot_commands)
foreach(s IN LISTS pp_screenshots)
  string(REPLACE "|" ";" s "${s}")
  list(GET s 0 name)
  list(GET s 1 options)
  separate_arguments(options UNIX_COMMAND "${options}")
  list(APPEND pp_shot_commands COMMAND $<TARGET_FILE:pan-and-plate> --headless --window 600x1000 --data
       ${pp_shot_dir}/data ${options} --seconds 14 --ads grant --screenshot ${pp_shot_dir}/${name}.png)
endforeach()
add_custom_target(metainfo_screenshots ${pp_shot_commands}
                  COMMENT "Rendering the AppStream screenshots into ${pp_shot_dir}" VERBATIM)
add_dependencies(metainfo_screenshots pan-and-plate)

install(FILES ${PP_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PP_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- Manual page, terms and release notes -----------------------------------------------------------
# The manual page's options are the program's own --help, so the page cannot fall behind it; the
# changelog is made from the AppStream file's releases. Both are compressed as Debian ships them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PP_GZIP gzip REQUIRED)
set(pp_doc ${CMAKE_BINARY_DIR}/doc)
set(PP_MANPAGE ${pp_doc}/pan-and-plate.6)
set(PP_CHANGELOG ${pp_doc}/changelog)
add_custom_command(
  OUTPUT ${PP_MANPAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pp_doc}
  COMMAND $<TARGET_FILE:pan-and-plate> --help > ${pp_doc}/help.txt
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manpage.py ${pp_doc}/help.txt
          ${CMAKE_SOURCE_DIR}/apps/desktop/pan-and-plate.6.in ${PP_VERSION} ${PP_RELEASE_DATE} ${PP_MANPAGE}
  COMMAND ${PP_GZIP} -9 -n -f -k ${PP_MANPAGE}
  DEPENDS pan-and-plate ${CMAKE_SOURCE_DIR}/tools/manpage.py ${CMAKE_SOURCE_DIR}/apps/desktop/pan-and-plate.6.in
  COMMENT "Manual page pan-and-plate.6"
  VERBATIM)
add_custom_command(
  OUTPUT ${PP_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pp_doc}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/changelog.py ${PP_METAINFO_FILE} ${PP_PROGRAM}
          ${PP_MAINTAINER} ${PP_CHANGELOG}
  COMMAND ${PP_GZIP} -9 -n -f -k ${PP_CHANGELOG}
  DEPENDS ${PP_METAINFO_FILE} ${CMAKE_SOURCE_DIR}/tools/changelog.py
  COMMENT "Changelog from the AppStream releases"
  VERBATIM)
add_custom_target(desktop_docs ALL DEPENDS ${PP_MANPAGE}.gz ${PP_CHANGELOG}.gz)
install(FILES ${PP_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/apps/desktop/copyright ${PP_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PP_PROGRAM})

# ---- Icons: the game's icon (a fried egg in its pan, the window's too), at the hicolor sizes ----
set(PP_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/images/app/AppIcon.svg)
set(PP_ICON_SIZES 16 24 32 48 64 128 256 512)
set(pp_icon_files)
foreach(n IN LISTS PP_ICON_SIZES)
  set(png ${CMAKE_BINARY_DIR}/icons/${n}x${n}/${PP_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${n}x${n}
    COMMAND ${RSVG_CONVERT} --format=png --width=${n} --height=${n} --keep-aspect-ratio --output=${png}
            ${PP_ICON_SOURCE}
    DEPENDS ${PP_ICON_SOURCE}
    COMMENT "Icon ${n}x${n}"
    VERBATIM)
  list(APPEND pp_icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${pp_icon_files})
install(FILES ${PP_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PP_APP_ID}.svg)

# ---- Checks with the desktop's own validators (skipped where a validator is not installed) ----------
set(pp_validate ${CMAKE_SOURCE_DIR}/tests/package/validate.sh)
add_test(NAME install_desktop_entry_valid COMMAND sh ${pp_validate} desktop-file-validate ${PP_DESKTOP_FILE})
add_test(NAME install_metainfo_valid COMMAND sh ${pp_validate} appstreamcli ${PP_METAINFO_FILE})
add_test(NAME install_metainfo_with_screenshots_valid
         COMMAND sh ${pp_validate} appstreamcli ${PP_METAINFO_SHOTS_SAMPLE})
add_test(NAME install_window_class_is_the_entrys
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/window_class_test.sh $<TARGET_FILE:pan-and-plate> ${PP_DESKTOP_FILE})
set_tests_properties(install_desktop_entry_valid install_metainfo_valid install_metainfo_with_screenshots_valid
                     install_window_class_is_the_entrys PROPERTIES SKIP_RETURN_CODE 77 LABELS "install")
set_tests_properties(install_window_class_is_the_entrys PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 120)
