# Stand-in theatre until the real one lands: a small generated scenario, its terrain, the map
# at both scales and plain campaign screens. Swap this one step for the real theatre's files.
set(_standin_outputs
  ${MRK_DATA_DIR}/gamedata/start.cam
  ${MRK_DATA_DIR}/art/terrmap.ter
  ${MRK_DATA_DIR}/art/maps/mapzoom.bm
  ${MRK_DATA_DIR}/art/maps/bigmap.lbm
  ${MRK_DATA_DIR}/art/screens/playscrn.lbm
  ${MRK_DATA_DIR}/art/screens/endgame.lbm)
add_custom_command(OUTPUT ${_standin_outputs}
  COMMAND standin_theatre ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt ${MRK_DATA_DIR}
  DEPENDS standin_theatre ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt
  COMMENT "Making the stand-in theatre")
list(APPEND MRK_DATA_OUTPUTS ${_standin_outputs})
