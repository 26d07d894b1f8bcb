# The Debian package (`cpack` in a build folder, after the build): the install tree of
# cmake/Install.cmake under /usr. Its dependencies are worked out by dpkg-shlibdeps from the shared
# libraries the program links, so they follow the build instead of a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pan-and-plate)
set(CPACK_PACKAGE_VERSION ${PP_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pan & Plate developers")
set(CPACK_PACKAGE_CONTACT "${PP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cooking game for children of two to six")
# One string (two quoted strings would be a CMake list, joined by a ";" in the package's description).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A touch-screen cooking game for small children: pick a meal and make it\n"
       "step by step at kitchen stations, from the stove to the table. No score,\n"
       "no failure, nothing to read.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The program's own folders only; /usr, /usr/bin and /usr/share belong to the base system.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package unpacked into a temporary root and played from there with the build folder out of
# reach (tests/package/package_test.sh; skipped where dpkg-deb or dpkg-shlibdeps is missing).
add_test(NAME package_deb_plays_unpacked
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR} ${PP_APP_ID})
set_tests_properties(package_deb_plays_unpacked PROPERTIES SKIP_RETURN_CODE 77 LABELS "install" TIMEOUT 600
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;CPACK=${CMAKE_CPACK_COMMAND}" FAIL_REGULAR_EXPRESSION "runtime error|Sanitizer")
