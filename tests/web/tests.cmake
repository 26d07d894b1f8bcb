# The browser build's XML reader, checked on the desktop against the desktop's XML library. The
# browser test itself runs with tools/web.sh --test (it needs emscripten and chromium).
add_executable(web_tests ${CMAKE_CURRENT_LIST_DIR}/xml_reader_test.cpp ${CMAKE_SOURCE_DIR}/engine/plist/XmlReader.cpp)
target_include_directories(web_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(web_tests PRIVATE PP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(web_tests PRIVATE pugixml::pugixml GTest::gtest GTest::gtest_main)
gtest_discover_tests(web_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
