# The encyclopedia's pictures, painted by encyclopedia_art on the common palette: the page
# backgrounds and the icons, the portraits of data/encyclopedia/portraits.txt, the scenes of
# pictures.txt by the recipes of scenes.txt, the maps from the theatre's geography with the
# sites of maps.txt, and the animations. Everything is painted side by side on every core;
# PNGs to look at go to data-previews/encyclopedia/.
set(_ency_fonts "")
foreach(_f f_tosk_5 f_tosk08 f_tosk15 f_tosk32 f_urvi14 f_urvo_8 f_urvo10 f_urvo15 f_urvo32)
  list(APPEND _ency_fonts ${MRK_DATA_DIR}/art/${_f}.FNT)
endforeach()
set(_ency_outputs ${MRK_DATA_DIR}/dbdata/icons_1.spr ${MRK_DATA_DIR}/dbdata/biosprs.SPR ${MRK_DATA_DIR}/anim/pics.SPR)
foreach(_b datamain biogslct biogtext weapslct tacttext battslct history features histslct tcatslct flictext
           map_01 map_02 map_03 map_04 map_05 map_00)
  list(APPEND _ency_outputs ${MRK_DATA_DIR}/dbdata/${_b}.LBM)
endforeach()
foreach(_a rifle1 6lb_gun 12lb_nap Sharps canon2 boat2 boat4)
  list(APPEND _ency_outputs ${MRK_DATA_DIR}/anim/${_a}.fli)
endforeach()
set(_ency_sources ${CMAKE_CURRENT_SOURCE_DIR}/encyclopedia)
file(GLOB _ency_geo CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/geo/*.txt)
file(GLOB _ency_campaign CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/campaign/*.txt)
set(_ency_previews ${CMAKE_BINARY_DIR}/data-previews/encyclopedia)
add_custom_command(OUTPUT ${_ency_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_ency_previews}
  COMMAND encyclopedia_art ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt ${CMAKE_CURRENT_SOURCE_DIR} ${MRK_DATA_DIR} ${_ency_previews}
  DEPENDS encyclopedia_art ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt ${_ency_fonts} ${MRK_DATA_DIR}/install.dat
          ${MRK_DATA_DIR}/dbdata/language.ENG ${_ency_sources}/portraits.txt ${_ency_sources}/pictures.txt
          ${_ency_sources}/scenes.txt ${_ency_sources}/maps.txt ${_ency_sources}/west.txt ${_ency_geo} ${_ency_campaign}
  COMMENT "Painting the encyclopedia's pictures")
list(APPEND MRK_DATA_OUTPUTS ${_ency_outputs})
