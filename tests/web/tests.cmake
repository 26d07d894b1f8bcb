# The browser build's XML backend (the engine's own reader), checked on the desktop against the
# desktop's XML library and its backend. The browser test itself runs with tools/web.sh --test (it
# needs emscripten and chromium).
add_executable(web_tests ${CMAKE_CURRENT_LIST_DIR}/xml_reader_test.cpp ${CMAKE_CURRENT_LIST_DIR}/plist_backends_test.cpp
               ${CMAKE_SOURCE_DIR}/engine/plist/own/XmlReader.cpp ${CMAKE_SOURCE_DIR}/engine/plist/own/OwnReader.cpp)
target_compile_definitions(web_tests PRIVATE PP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(web_tests PRIVATE engine GTest::gtest GTest::gtest_main)
gtest_discover_tests(web_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
