# The campaign's strategic map, painted from the theatre's geography in data/geo and the railways
# of data/campaign on the common palette: "art\maps\mapzoom.bm" (the full-size map) and "art\maps\bigmap.LBM" (the whole map at
# one fifth), with pictures to look at in data-previews/ beside the data tree: map-whole.png
# and three full-size windows (map-washington-richmond.png, map-vicksburg.png,
# map-chattanooga.png).
set(_geo ${CMAKE_CURRENT_SOURCE_DIR}/geo)
set(_campaign ${CMAKE_CURRENT_SOURCE_DIR}/campaign)
set(_maps ${MRK_DATA_DIR}/art/maps)
set(_previews ${CMAKE_BINARY_DIR}/data-previews)
set(_map_outputs ${_maps}/mapzoom.bm ${_maps}/bigmap.LBM)
add_custom_command(OUTPUT ${_map_outputs} ${_previews}/map-whole.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_maps} ${_previews}
  COMMAND map_maker ${_geo} ${_campaign} ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt ${_maps} ${_previews}
  DEPENDS map_maker ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt ${_geo}/projection.txt ${_geo}/sea.txt
          ${_geo}/lakes.txt ${_geo}/rivers.txt ${_geo}/regions.txt ${_geo}/states.txt ${_geo}/borders.txt
          ${_geo}/banks.txt ${_campaign}/states.txt ${_campaign}/places.txt ${_campaign}/railways.txt
          ${_campaign}/waters.txt ${_campaign}/union_1861.txt ${_campaign}/confederate_1861.txt
          ${_campaign}/census_1860.txt
  COMMENT "Painting the strategic map")
list(APPEND MRK_DATA_OUTPUTS ${_map_outputs})
