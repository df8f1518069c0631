# The campaign scenario "gamedata\start.cam", made from the history in data/campaign placed on
# the map by the geography's projection.
set(_campaign ${CMAKE_CURRENT_SOURCE_DIR}/campaign)
set(_scenario ${MRK_DATA_DIR}/gamedata/start.cam)
file(GLOB _campaign_sources CONFIGURE_DEPENDS ${_campaign}/*.txt)
add_custom_command(OUTPUT ${_scenario}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/gamedata
  COMMAND scenario_maker ${_campaign} ${CMAKE_CURRENT_SOURCE_DIR}/geo/projection.txt ${_scenario}
  DEPENDS scenario_maker ${_campaign_sources} ${CMAKE_CURRENT_SOURCE_DIR}/geo/projection.txt
  COMMENT "Making the campaign scenario")
list(APPEND MRK_DATA_OUTPUTS ${_scenario})
