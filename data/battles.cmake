# The historical battles of data/battles, made from their sources with the battle's own ground
# operations, the game's formation classes and its battle object: each is written as the battle
# scenario "gamedata\<FILE>.BTL" (FILE from its battle.txt); a picture of its field to look at
# goes to data-previews/battles/ beside the data tree, and the 3-D view of each at zoom steps 4
# and 2 (<battle>-view.png).
set(_battles ${CMAKE_CURRENT_SOURCE_DIR}/battles)
set(_battle_previews ${CMAKE_BINARY_DIR}/data-previews/battles)
file(STRINGS ${_battles}/battles.txt _battle_lines)
set(_battle_outputs "")
set(_battle_views "")
foreach(_line ${_battle_lines})
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line)
    list(APPEND _battle_outputs ${_battle_previews}/${_line}.png)
    list(APPEND _battle_views ${_battle_previews}/${_line}-view.png)
    file(STRINGS ${_battles}/${_line}/battle.txt _file_line REGEX "^file[ \t]*\\|")
    string(REGEX REPLACE "^file[ \t]*\\|[ \t]*([A-Za-z0-9_]+).*" "\\1" _file "${_file_line}")
    if(NOT _file)
      message(FATAL_ERROR "data/battles/${_line}/battle.txt names no file")
    endif()
    list(APPEND _battle_outputs ${MRK_DATA_DIR}/gamedata/${_file}.BTL)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_battles}/${_line}/battle.txt)
  endif()
endforeach()
file(GLOB_RECURSE _battle_sources CONFIGURE_DEPENDS ${_battles}/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_battles}/battles.txt)
add_custom_command(OUTPUT ${_battle_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_battle_previews}
  COMMAND battle_maker ${_battles} ${CMAKE_CURRENT_SOURCE_DIR}/campaign ${_battle_previews} ${MRK_DATA_DIR}
  DEPENDS battle_maker ${_battle_sources} ${CMAKE_CURRENT_SOURCE_DIR}/campaign/states.txt
  COMMENT "Making the historical battles")
list(APPEND MRK_DATA_OUTPUTS ${_battle_outputs})
add_custom_command(OUTPUT ${_battle_views}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_battle_previews}
  COMMAND ${CMAKE_COMMAND} -E env MRK_DATA=${MRK_DATA_DIR}
          $<TARGET_FILE:battlefield_view> --battles ${_battle_previews} ${_battles} ${CMAKE_CURRENT_SOURCE_DIR}/campaign
  DEPENDS battlefield_view ${_battle_sources} ${CMAKE_CURRENT_SOURCE_DIR}/campaign/states.txt
          ${MRK_DATA_DIR}/install.dat ${MRK_DATA_DIR}/art/battle.SPR ${MRK_DATA_DIR}/art/texture.SPR
          ${MRK_DATA_DIR}/art/palette.lbm
  COMMENT "Viewing the historical battles in 3-D")
list(APPEND MRK_DATA_OUTPUTS ${_battle_views})
