# The encyclopedia's text: the index "dbdata\ptr" and the page files, compiled by book_maker
# from data/encyclopedia and checked with the game's own layout against the fonts above.
set(_book ${CMAKE_CURRENT_SOURCE_DIR}/encyclopedia)
file(GLOB _book_sources CONFIGURE_DEPENDS ${_book}/*.txt)
set(_book_outputs "")
foreach(_f ptr biotxt battles chrono hist1863 features briefhis artill cavtact infweap hist1861 songs
           navtact cavweap inftact arttact navweap pictures)
  list(APPEND _book_outputs ${MRK_DATA_DIR}/dbdata/${_f}.ENG)
endforeach()
list(APPEND _book_outputs ${MRK_DATA_DIR}/dbdata/testtabl.txt)
set(_book_fonts "")
foreach(_f f_tosk08 f_urvi14 f_urvo32)
  list(APPEND _book_fonts ${MRK_DATA_DIR}/art/${_f}.FNT)
endforeach()
add_custom_command(OUTPUT ${_book_outputs}
  COMMAND book_maker ${_book} ${MRK_DATA_DIR}
  DEPENDS book_maker ${_book_sources} ${_book_fonts} ${MRK_DATA_DIR}/install.dat ${MRK_DATA_DIR}/dbdata/language.ENG
  COMMENT "Compiling the encyclopedia's pages")
list(APPEND MRK_DATA_OUTPUTS ${_book_outputs})
