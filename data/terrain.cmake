# The campaign terrain grid "art\terrmap.ter", made from the theatre's geography in data/geo
# with every place of data/campaign on land, and a picture of it to look at in
# data-previews/terrain.png beside the data tree.
set(_geo ${CMAKE_CURRENT_SOURCE_DIR}/geo)
set(_terrmap ${MRK_DATA_DIR}/art/terrmap.ter)
set(_previews ${CMAKE_BINARY_DIR}/data-previews)
# The places' file is read with the rest of the history, which it refers to.
file(GLOB _history CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/campaign/*.txt)
add_custom_command(OUTPUT ${_terrmap} ${_previews}/terrain.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/art ${_previews}
  COMMAND terrain_maker ${_geo} ${CMAKE_CURRENT_SOURCE_DIR}/campaign ${_terrmap} ${_previews}/terrain.png
  DEPENDS terrain_maker ${_geo}/projection.txt ${_geo}/sea.txt ${_geo}/lakes.txt ${_geo}/rivers.txt
          ${_geo}/regions.txt ${_geo}/states.txt ${_history}
  COMMENT "Making the campaign terrain grid")
list(APPEND MRK_DATA_OUTPUTS ${_terrmap})
