# The built asset folder: images (SVG -> PNG), sounds (recipe -> MP3) and particle definitions.
# Each part adds its files to the `assets` target through its own file.
# PP_ASSETS_FROM: the asset folder another build of the same sources made (CI builds the assets once
# for every configuration: they are the same files in each). This build then uses it as it is and
# builds none of its own; it does not notice a changed asset source.
set(PP_ASSETS_FROM "" CACHE PATH "a built asset folder to use instead of building one")
if(PP_ASSETS_FROM)
  set(PP_ASSET_DIR ${PP_ASSETS_FROM})
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # the desktop icons (Install.cmake) still render
  # The renders the folder's images were recompressed from, where the image tests look for them.
  get_filename_component(pp_assets_build ${PP_ASSETS_FROM} DIRECTORY)
  if(EXISTS ${pp_assets_build}/png-render AND NOT EXISTS ${CMAKE_BINARY_DIR}/png-render)
    file(CREATE_LINK ${pp_assets_build}/png-render ${CMAKE_BINARY_DIR}/png-render SYMBOLIC)
  endif()
  add_custom_target(assets)
  return()
endif()
add_custom_target(assets ALL)
file(MAKE_DIRECTORY ${PP_ASSET_DIR})
include(${CMAKE_SOURCE_DIR}/cmake/Images.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/Sounds.cmake OPTIONAL)
