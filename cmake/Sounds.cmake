# Sounds and particle definitions into ${PP_ASSET_DIR}.
# Each sound of assets/manifest/sounds.txt is synthesised from its recipe (assets/sounds/*.py, run by
# tools/sound/synth.py) into a WAV file under the build folder and encoded to MP3 (44.1 kHz) by lame.
# lame records its start delay and end padding in the file's header; the mixer's decoder (mpg123) drops
# them, so a looping sound decodes to exactly the samples of its recipe and loops without a gap.
# Each particle definition of assets/manifest/particles.txt is copied as it is; its texture is an image of
# assets/images/particles/, rendered with the other images.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PP_LAME lame REQUIRED)

set(_pp_sound_manifest ${CMAKE_SOURCE_DIR}/assets/manifest/sounds.txt)
# Soft cues, built the same way; kept apart because they peak well under the effects.
set(_pp_soft_manifest ${CMAKE_SOURCE_DIR}/assets/manifest/soft-sounds.txt)
set(_pp_particle_manifest ${CMAKE_SOURCE_DIR}/assets/manifest/particles.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pp_sound_manifest} ${_pp_soft_manifest}
             ${_pp_particle_manifest})

set(_pp_synth ${CMAKE_SOURCE_DIR}/tools/sound/synth.py)
file(GLOB _pp_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.py)
set(_pp_wav_dir ${CMAKE_BINARY_DIR}/sound-wav)
file(MAKE_DIRECTORY ${_pp_wav_dir})

file(STRINGS ${_pp_sound_manifest} _pp_sounds REGEX "^[^#].*\\.mp3$")
file(STRINGS ${_pp_soft_manifest} _pp_soft_sounds REGEX "^[^#].*\\.mp3$")
list(APPEND _pp_sounds ${_pp_soft_sounds})
set(_pp_sound_outputs)
foreach(_name IN LISTS _pp_sounds)
  string(REGEX REPLACE "\\.mp3$" ".wav" _wav "${_name}")
  set(_wav ${_pp_wav_dir}/${_wav})
  set(_mp3 ${PP_ASSET_DIR}/${_name})
  # Bit rates by use (all mono). The music, heard all the time, is encoded at a variable rate (lame's
  # -V 5): its long held tones need few bits, so it averages about 36 kbit/s and still decodes closer to
  # its recipe than 80 kbit/s CBR did; a variable-rate file's header frame is written at 128 kbit/s, so it
  # keeps the delay and padding record. The chimes, whose brightness is their point, 64 kbit/s CBR; the
  # rest (taps, drops, the frying, rub and pouring noises) 56, the lowest constant rate at which lame
  # still writes that record: below it a loop would no longer meet itself and every effect would start
  # late by the encoder's delay.
  if(_name STREQUAL "background.mp3")
    set(_rate -V 5)
  elseif(_name MATCHES "^(Sparkle[0-9]+|nextClick)\\.mp3$")
    set(_rate --cbr -b 64)
  else()
    set(_rate --cbr -b 56)
  endif()
  add_custom_command(
    OUTPUT ${_mp3}
    COMMAND ${Python3_EXECUTABLE} ${_pp_synth} --out ${_wav} --name ${_name} ${_pp_recipes}
    COMMAND ${PP_LAME} --quiet ${_rate} -m m -q 2 --resample 44.1 ${_wav} ${_mp3}
    DEPENDS ${_pp_synth} ${_pp_recipes}
    COMMENT "Sound ${_name}"
    VERBATIM)
  list(APPEND _pp_sound_outputs ${_mp3})
endforeach()
add_custom_target(sounds DEPENDS ${_pp_sound_outputs})

file(STRINGS ${_pp_particle_manifest} _pp_particles REGEX "^[^#].*\\.plist$")
set(_pp_particle_outputs)
foreach(_name IN LISTS _pp_particles)
  set(_src ${CMAKE_SOURCE_DIR}/assets/particles/${_name})
  set(_dst ${PP_ASSET_DIR}/${_name})
  add_custom_command(
    OUTPUT ${_dst}
    COMMAND ${CMAKE_COMMAND} -E copy ${_src} ${_dst}
    DEPENDS ${_src}
    COMMENT "Particles ${_name}"
    VERBATIM)
  list(APPEND _pp_particle_outputs ${_dst})
endforeach()
add_custom_target(particles DEPENDS ${_pp_particle_outputs})

add_dependencies(assets sounds particles)

# Pictures of every particle effect in motion (headless GL), for looking at after a change:
# `ninja particle_screenshots` writes ${CMAKE_BINARY_DIR}/particle-shots/*.png and one sheet per effect.
add_executable(particle_shots EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/sound/particle_shots.cpp)
target_link_libraries(particle_shots PRIVATE engine)
find_program(PP_MONTAGE montage)
set(_pp_shots ${CMAKE_BINARY_DIR}/particle-shots)
set(_pp_sheets)
if(PP_MONTAGE)
  foreach(_name IN LISTS _pp_particles)
    string(REGEX REPLACE "\\.plist$" "" _base "${_name}")
    list(APPEND _pp_sheets COMMAND ${PP_MONTAGE} -label %t -geometry 384x512+4+4 -tile 4x1
         ${_pp_shots}/${_base}_250.png ${_pp_shots}/${_base}_750.png ${_pp_shots}/${_base}_1500.png
         ${_pp_shots}/${_base}_3000.png ${_pp_shots}/sheet_${_base}.png)
  endforeach()
endif()
add_custom_target(particle_screenshots
  COMMAND particle_shots ${PP_ASSET_DIR} ${_pp_shots}
  ${_pp_sheets}
  VERBATIM)
add_dependencies(particle_screenshots assets)
