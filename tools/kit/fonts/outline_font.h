// The game's bitmap fonts rendered from outline faces through FreeType, and set at their
// widths: every glyph gets the cell its advance gives it, widened only as far as its ink needs,
// and glyphs that a small size spoils are drawn by hand instead.
//
// The font table (data/art/fonts.txt), a line a font:  FILE FACE PIXELS FIRST LAST MODE [EXTRA]
//   FILE     output path under the data tree ("art/f_tosk15.FNT")
//   FACE     a font file in the faces' directory
//   PIXELS   the em size in pixels given to FreeType
//   FIRST LAST  the character codes, Windows-1252 (LAST is the stand-in for codes outside)
//   MODE     "mono" (hinted for one bit per pixel) or a threshold 1-255 over grey rendering
//   EXTRA    optional words: "bold" thickens strokes by one pixel to the right; "ascent=N"
//            and "descent=N" fix the rows above and below the baseline; "spacing=N" adds N
//            columns to every advance (may be negative)
// Blank lines and text after '#' are ignored.
//
// Hand-drawn glyphs (data/art/glyphs.txt): a line "FILE CHAR" (CHAR one character, or a code
// in decimal), then the glyph's rows, one a line, '#' for ink and '.' for none, as many as the
// font has rows; a blank line or the next "FILE CHAR" ends it. They replace what FreeType
// renders for that character of that font.
#pragma once
#include <string>
#include <vector>

#include "tools/kit/images/font_writer.h"

namespace kit::fonts {

struct FontRecipe {
    std::string file, face, mode;
    int pixels = 0, first = 32, last = 126;
    bool bold = false;
    int ascent = -1, descent = -1, spacing = 0;
    int line = 0;   // in the table
};

struct HandGlyph {
    std::string file;
    int code = 0;
    std::vector<std::string> rows;
    int line = 0;
};

// Both throw std::runtime_error "PATH:LINE: what is wrong".
std::vector<FontRecipe> readFontTable(const std::string& path);
std::vector<HandGlyph> readHandGlyphs(const std::string& path);

// Where a glyph's ink sits in its cell. The game draws a glyph's cell and then one blank
// column, so a cell is the glyph's advance less one; the ink begins at its left bearing (never
// left of the cell). Ink that passes the cell widens it; where the bearing has room, the ink is
// moved left first so that the cell passes the advance by one column at most.
struct CellFit {
    int x = 0;       // the ink's first column in the cell
    int width = 0;   // the cell
    int over = 0;    // columns the ink passes the face's own advance (spacing left out)
};
// inkLeft: the ink's first column from the pen; inkWidth: its columns (0 for none); advance:
// the face's advance at this size, whole pixels, bold included; spacing: the table's.
CellFit fitCell(int inkLeft, int inkWidth, int advance, int spacing);
// How many columns a glyph's ink may pass its advance at this size: one column, a little more
// for the large headline faces.
int allowedOverhang(int pixels);

struct RenderedFont {
    FontSource font;
    std::vector<std::string> problems;   // "'f' (102): what is wrong"
};
// Renders one font. A problem is a printable ASCII glyph without ink or with ink cut off at
// the top or bottom, a glyph whose ink passes its advance by more than allowedOverhang, or a
// hand-drawn glyph of the wrong size; each names the glyph. A face that cannot be opened is
// one problem and an empty font.
RenderedFont renderFont(const std::string& faceDir, const FontRecipe& recipe, const std::vector<HandGlyph>& hand);

} // namespace kit::fonts
