# The battle's sprites "art\battle", as data/art/battle.txt lists them, and the terrain
# textures "art\texture.spr", painted by battle_art on the common palette. Pictures of the sky,
# the front face and the textures go to data-previews/battle_art.
set(_battle_art_outputs ${MRK_DATA_DIR}/art/battle.SPR ${MRK_DATA_DIR}/art/texture.SPR)
set(_battle_art_previews ${CMAKE_BINARY_DIR}/data-previews/battle_art)
add_custom_command(OUTPUT ${_battle_art_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_battle_art_previews}
  COMMAND battle_art ${CMAKE_CURRENT_SOURCE_DIR}/art/battle.txt ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt
          ${MRK_DATA_DIR} ${_battle_art_previews}
  DEPENDS battle_art ${CMAKE_CURRENT_SOURCE_DIR}/art/battle.txt ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt
  COMMENT "Painting art\\battle and the terrain textures")
list(APPEND MRK_DATA_OUTPUTS ${_battle_art_outputs})
