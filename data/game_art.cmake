# The game's own sprites "art\game", as data/art/game.txt lists them, the two front-end
# pictures, the campaign's three and the three of a battle's end, drawn by game_art on the
# common palette; their texts are set with the fonts above. Pictures of them to look at go to data-previews/ beside the data tree.
set(_game_art_fonts "")
foreach(_f f_tosk_5 f_tosk08 f_tosk15 f_tosk32 f_urvi14 f_urvo_8 f_urvo10 f_urvo15 f_urvo32)
  list(APPEND _game_art_fonts ${MRK_DATA_DIR}/art/${_f}.FNT)
endforeach()
set(_game_art_outputs
  ${MRK_DATA_DIR}/art/game.SPR
  ${MRK_DATA_DIR}/art/screens/mn_menu.lbm
  ${MRK_DATA_DIR}/art/screens/realism.lbm
  ${MRK_DATA_DIR}/art/screens/playscrn.lbm
  ${MRK_DATA_DIR}/art/screens/endgame.lbm
  ${MRK_DATA_DIR}/art/screens/cal_scrn.lbm
  ${MRK_DATA_DIR}/art/screens/victoryu.lbm
  ${MRK_DATA_DIR}/art/screens/victoryc.lbm
  ${MRK_DATA_DIR}/art/screens/victoryn.lbm)
set(_game_art_previews ${CMAKE_BINARY_DIR}/data-previews/game_art)
add_custom_command(OUTPUT ${_game_art_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_game_art_previews}
  COMMAND game_art ${CMAKE_CURRENT_SOURCE_DIR}/art/game.txt ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt
          ${MRK_DATA_DIR} ${MRK_DATA_DIR} ${_game_art_previews}
  DEPENDS game_art ${CMAKE_CURRENT_SOURCE_DIR}/art/game.txt ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt
          ${_game_art_fonts} ${MRK_DATA_DIR}/install.dat ${MRK_DATA_DIR}/dbdata/language.ENG
          ${MRK_DATA_DIR}/art/maps/bigmap.LBM
  COMMENT "Drawing art\\game, the front-end and the campaign pictures")
list(APPEND MRK_DATA_OUTPUTS ${_game_art_outputs})
