# The committed SVG sources against the art generator that draws them (tools/art).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME art_sources_are_what_the_generator_writes
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/sources_test.sh ${CMAKE_SOURCE_DIR})
endif()
