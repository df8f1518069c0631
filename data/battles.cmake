# The historical battles of data/battles, made from their sources with the battle's own ground
# operations and the game's formation classes; a picture of each field to look at goes to
# data-previews/battles/ beside the data tree.
set(_battles ${CMAKE_CURRENT_SOURCE_DIR}/battles)
set(_battle_previews ${CMAKE_BINARY_DIR}/data-previews/battles)
file(STRINGS ${_battles}/battles.txt _battle_lines)
set(_battle_pictures "")
foreach(_line ${_battle_lines})
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line)
    list(APPEND _battle_pictures ${_battle_previews}/${_line}.png)
  endif()
endforeach()
file(GLOB_RECURSE _battle_sources CONFIGURE_DEPENDS ${_battles}/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_battles}/battles.txt)
add_custom_command(OUTPUT ${_battle_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_battle_previews}
  COMMAND battle_maker ${_battles} ${CMAKE_CURRENT_SOURCE_DIR}/campaign ${_battle_previews}
  DEPENDS battle_maker ${_battle_sources} ${CMAKE_CURRENT_SOURCE_DIR}/campaign/states.txt
  COMMENT "Making the historical battles")
list(APPEND MRK_DATA_OUTPUTS ${_battle_pictures})
