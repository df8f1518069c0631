# Music, sound effects and the default sound set-up.
#   data/music/<song>.txt -> dbdata\<song>.amf    (module_maker)
#   sounds\cannon.wav, shotgun.wav, melee.wav     (effect_maker)
#   data/sound/sndsetup.dat -> sndsetup.dat       (a mixer card, so a new player hears sound;
#                                                  sound_setup_maker: as tonecheck writes it)
file(GLOB _songs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/music/*.txt)
foreach(_song ${_songs})
  get_filename_component(_n ${_song} NAME_WE)
  set(_out ${MRK_DATA_DIR}/dbdata/${_n}.amf)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/dbdata
    COMMAND module_maker ${_song} ${_out}
    DEPENDS module_maker ${_song}
    COMMENT "Compiling the song ${_n}")
  list(APPEND MRK_DATA_OUTPUTS ${_out})
endforeach()

set(_effects cannon shotgun melee)
set(_effect_files "")
foreach(_e ${_effects})
  list(APPEND _effect_files ${MRK_DATA_DIR}/sounds/${_e}.wav)
endforeach()
add_custom_command(OUTPUT ${_effect_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/sounds
  COMMAND effect_maker ${MRK_DATA_DIR}/sounds ${_effects}
  DEPENDS effect_maker
  COMMENT "Synthesising the sound effects")
list(APPEND MRK_DATA_OUTPUTS ${_effect_files})

set(_sndsetup ${MRK_DATA_DIR}/sndsetup.dat)
add_custom_command(OUTPUT ${_sndsetup}
  COMMAND sound_setup_maker ${CMAKE_CURRENT_SOURCE_DIR}/sound/sndsetup.dat ${_sndsetup}
  DEPENDS sound_setup_maker ${CMAKE_CURRENT_SOURCE_DIR}/sound/sndsetup.dat
  COMMENT "Checking the default sound set-up against tonecheck's writer")
list(APPEND MRK_DATA_OUTPUTS ${_sndsetup})
