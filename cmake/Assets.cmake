# The built asset folder: images (SVG -> PNG), sounds (recipe -> MP3) and particle definitions.
# Each part adds its files to the `assets` target through its own file.
add_custom_target(assets ALL)
file(MAKE_DIRECTORY ${PP_ASSET_DIR})
include(${CMAKE_SOURCE_DIR}/cmake/Images.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/Sounds.cmake OPTIONAL)
