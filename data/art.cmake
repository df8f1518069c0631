# The first art: the nine fonts, the palette picture, the mouse pointers and the toolkit's
# system sprites.

# Fonts, rendered from the DejaVu faces installed on the machine.
set(MRK_FONT_FACES /usr/share/fonts/truetype/dejavu CACHE PATH "Directory of the DejaVu .ttf faces")
set(_font_table ${CMAKE_CURRENT_SOURCE_DIR}/art/fonts.txt)
set(_font_glyphs ${CMAKE_CURRENT_SOURCE_DIR}/art/glyphs.txt)
set(_fonts "")
foreach(_f f_tosk_5 f_tosk08 f_tosk15 f_tosk32 f_urvi14 f_urvo_8 f_urvo10 f_urvo15 f_urvo32)
  list(APPEND _fonts ${MRK_DATA_DIR}/art/${_f}.FNT)
endforeach()
add_custom_command(OUTPUT ${_fonts}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/art
  COMMAND font_maker ${_font_table} ${_font_glyphs} ${MRK_FONT_FACES} ${MRK_DATA_DIR}
  DEPENDS font_maker ${_font_table} ${_font_glyphs}
  COMMENT "Rendering the fonts")
list(APPEND MRK_DATA_OUTPUTS ${_fonts})

# The palette (data/art/palette.txt) and the title plate that carries it. The plate's texts
# are drawn with the fonts above, read from the data tree.
set(_palette_source ${CMAKE_CURRENT_SOURCE_DIR}/art/palette.txt)
set(_palette ${MRK_DATA_DIR}/art/palette.lbm)
add_custom_command(OUTPUT ${_palette}
  COMMAND palette_maker ${_palette_source} ${MRK_DATA_DIR} ${_palette}
  DEPENDS palette_maker ${_palette_source} ${_fonts} ${MRK_DATA_DIR}/install.dat ${MRK_DATA_DIR}/dbdata/language.ENG
  COMMENT "Drawing the palette plate")
list(APPEND MRK_DATA_OUTPUTS ${_palette})

# The mouse pointers and the toolkit's glyphs and tiles, drawn from recipes and pixel maps.
foreach(_lib mice system)
  file(GLOB _pix CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/${_lib}/*.pix)
  set(_out ${MRK_DATA_DIR}/art/${_lib}.SPR)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MRK_DATA_DIR}/art
    COMMAND sprite_builder ${CMAKE_CURRENT_SOURCE_DIR}/art/${_lib}.rcp ${_out}
    DEPENDS sprite_builder ${CMAKE_CURRENT_SOURCE_DIR}/art/${_lib}.rcp ${_pix}
    COMMENT "Drawing art\\${_lib}")
  list(APPEND MRK_DATA_OUTPUTS ${_out})
endforeach()
