# Images: every SVG under assets/images/ (sub-folders included) is rendered by rsvg-convert into
# ${PP_RENDER_DIR}/<name>.png and recompressed losslessly by zopflipng (Debian's zopfli) into
# ${PP_ASSET_DIR}/<name>.png: the same pixels in about three quarters of the bytes, which the browser
# build downloads. The folder is flat because the game names images without folders.
# One custom command per picture, so only changed sources render again. Beside each PNG the mesh step
# (tools/mesh) writes <name>.mesh: the picture's opaque interior and translucent rim, which the
# renderer draws instead of the whole rectangle.
# The mesher is built from the two engine sources it uses (the PNG decoder and the mesh maker), not
# the whole engine: a change elsewhere in the engine meshes no picture again.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(image_mesh ${CMAKE_SOURCE_DIR}/tools/mesh/image_mesh.cpp ${CMAKE_SOURCE_DIR}/engine/render/ImageCodec.cpp
                            ${CMAKE_SOURCE_DIR}/engine/render/ImageMesh.cpp)
  target_include_directories(image_mesh PRIVATE ${CMAKE_SOURCE_DIR} ${STB_INCLUDE_DIR})
endif()
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PP_ZOPFLIPNG zopflipng REQUIRED)
# The plain renders, kept for the test that compares their pixels with the recompressed files.
set(PP_RENDER_DIR ${CMAKE_BINARY_DIR}/png-render)
file(MAKE_DIRECTORY ${PP_RENDER_DIR})
file(GLOB_RECURSE PP_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/images/*.svg)

set(PP_IMAGE_FILES)
set(PP_IMAGE_FILES_2X)
set(PP_IMAGE_MESHES)
file(MAKE_DIRECTORY ${PP_ASSET_DIR}/2x)
foreach(svg IN LISTS PP_IMAGE_SOURCES)
  get_filename_component(name ${svg} NAME_WLE)
  set(png ${PP_ASSET_DIR}/${name}.png)
  set(render ${PP_RENDER_DIR}/${name}.png)
  # Five iterations: nearly all of zopfli's gain at a third of its default time on large pictures.
  # Without --lossy_* options zopflipng keeps every pixel, the colour of transparent ones included.
  add_custom_command(
    OUTPUT ${png}
    BYPRODUCTS ${render}
    COMMAND ${RSVG_CONVERT} --format=png --output=${render} ${svg}
    COMMAND ${PP_ZOPFLIPNG} -y --iterations=5 ${render} ${png} > /dev/null
    DEPENDS ${svg}
    COMMENT "Rendering ${name}.png"
    VERBATIM)
  list(APPEND PP_IMAGE_FILES ${png})
  if(TARGET image_mesh)
    set(mesh ${PP_ASSET_DIR}/${name}.mesh)
    add_custom_command(
      OUTPUT ${mesh}
      COMMAND image_mesh ${png} ${mesh}
      DEPENDS ${png} image_mesh
      COMMENT "Meshing ${name}.png"
      VERBATIM)
    list(APPEND PP_IMAGE_MESHES ${mesh})
  endif()
  # The double set: the same source rendered at twice the size into ${PP_ASSET_DIR}/2x/, with a mesh
  # of its own, for windows that show the pictures more than 1.25 times their size (the texture
  # cache picks it; a node's size stays the single picture's). Written as rendered: zopfli takes
  # about ten seconds a background at this size.
  set(png2 ${PP_ASSET_DIR}/2x/${name}.png)
  add_custom_command(
    OUTPUT ${png2}
    COMMAND ${RSVG_CONVERT} --format=png --zoom=2 --output=${png2} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering 2x/${name}.png"
    VERBATIM)
  list(APPEND PP_IMAGE_FILES_2X ${png2})
  if(TARGET image_mesh)
    set(mesh2 ${PP_ASSET_DIR}/2x/${name}.mesh)
    add_custom_command(
      OUTPUT ${mesh2}
      COMMAND image_mesh ${png2} ${mesh2}
      DEPENDS ${png2} image_mesh
      COMMENT "Meshing 2x/${name}.png"
      VERBATIM)
    list(APPEND PP_IMAGE_MESHES ${mesh2})
  endif()
endforeach()

# The list of every image the game names, for the program's background loading.
add_custom_command(
  OUTPUT ${PP_ASSET_DIR}/images.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/manifest/images.txt ${PP_ASSET_DIR}/images.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/manifest/images.txt
  VERBATIM)

add_custom_target(images DEPENDS ${PP_IMAGE_FILES} ${PP_IMAGE_FILES_2X} ${PP_IMAGE_MESHES} ${PP_ASSET_DIR}/images.txt)
add_dependencies(assets images)

# All images on one page with their names: ${CMAKE_BINARY_DIR}/contact-sheet.png.
find_program(MONTAGE montage)
if(MONTAGE)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/contact-sheet.png
    COMMAND ${MONTAGE} -label %f ${PP_IMAGE_FILES} -tile 12x -geometry 150x150+6+6 -pointsize 11
            -background "#d8d2c8" ${CMAKE_BINARY_DIR}/contact-sheet.png
    DEPENDS ${PP_IMAGE_FILES}
    COMMENT "Making the contact sheet of all images"
    VERBATIM)
  add_custom_target(contact_sheet DEPENDS ${CMAKE_BINARY_DIR}/contact-sheet.png)
endif()

# The built images laid out as the screens place them, one picture per screen state, in
# ${CMAKE_BINARY_DIR}/art-previews/: checks fit without running the game.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_custom_target(art_previews
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/art/compose.py ${PP_ASSET_DIR}
            ${CMAKE_BINARY_DIR}/art-previews
    DEPENDS images
    COMMENT "Laying out the images as the screens do"
    VERBATIM)
endif()
