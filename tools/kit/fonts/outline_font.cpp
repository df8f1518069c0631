/*
 * Turns an outline face into a pixel font. readFontTable parses recipe lines, readHandGlyphs
 * parses glyphs drawn in '#' and '.', and renderFont combines the two. For one recipe, renderFont
 * measures ascent and descent over printable ASCII. Then, for each code from first to last, it
 * takes the hand-drawn glyph if there is one, or else renders the code with FreeType, crops the
 * ink, places it with fitCell and copies it into rows of the font's height. The parsers throw with
 * path and line number, while renderFont gathers problems as text beside the font it built.
 */
#include "tools/kit/fonts/outline_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kit::fonts {

namespace {

// Windows-1252 codes 128-159; 0 where the code has no character.
const uint16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Codes 128-159 are looked up in the table. A 0 there makes renderInk ask for glyph index 0, and
// any other code is taken as its own Unicode value.
uint32_t unicodeOf(int code) {
    if (code >= 128 && code < 160) return Cp1252High[code - 128];
    return uint32_t(code);
}

// Space (32) is excluded, so the checks that demand ink skip it.
bool isAsciiPrintable(int code) { return code > 32 && code < 127; }

// 65 gives 'A' (65). A space or a code above 126 gives just the number, as in (32).
std::string glyphName(int code) {
    std::string name = isAsciiPrintable(code) ? std::string("'") + char(code) + "' " : std::string();
    return name + "(" + std::to_string(code) + ")";
}

std::runtime_error lineError(const std::string& path, int line, const std::string& what) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// A glyph as FreeType draws it, cut to its ink.
struct Ink {
    bool rendered = false;
    int left = 0, top = 0;      // the ink's first column from the pen, its first row above the baseline
    int width = 0, rows = 0;    // 0 for a glyph without ink
    int advance = 0;            // whole pixels, bold included, spacing not
    int boxTop = 0, boxRows = 0;   // the rows of FreeType's bitmap, faint ones included
    std::vector<uint8_t> on;    // width x rows
    // Valid only for x below width and y below rows. A glyph without ink has no pixels to read.
    bool at(int x, int y) const { return on[size_t(y) * width + x] != 0; }
};

Ink renderInk(FT_Face face, const FontRecipe& recipe, int code) {
    Ink ink;
    uint32_t u = unicodeOf(code);
    FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
    bool mono = recipe.mode == "mono";
    // mono renders one bit per pixel. Any other mode is a coverage threshold and renders grey with
    // light hinting.
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    // A failed load or render leaves rendered false and every size 0, which renderFont treats as a
    // blank.
    if (FT_Load_Glyph(face, index, flags)) return ink;
    FT_GlyphSlot g = face->glyph;
    if (!mono && g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return ink;
    ink.rendered = true;
    // The advance is 26.6 fixed point rounded to whole pixels, so 620 becomes (620 + 32) >> 6 =
    // 10.
    ink.advance = int((g->advance.x + 32) >> 6);
    // For grey bitmaps a pixel counts as ink when its coverage reaches the recipe's number, which
    // readFontTable has already limited to 1 to 255.
    const int threshold = mono ? 1 : std::stoi(recipe.mode);
    const FT_Bitmap& b = g->bitmap;
    const int bw = int(b.width), bh = int(b.rows);
    ink.boxTop = g->bitmap_top;
    ink.boxRows = bh;
    auto set = [&](int x, int y) {
        const uint8_t* row = b.buffer + y * b.pitch;
        // Mono bitmaps hold eight pixels per byte, leftmost in the high bit. Grey bitmaps hold one
        // byte per pixel.
        return b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] >= threshold;
    };
    // The bitmap may carry blank columns and rows around the ink: they are no part of it.
    int x0 = bw, x1 = -1, y0 = bh, y1 = -1;
    // Finds the bounding box of the ink. With no ink, x1 stays -1 and the glyph keeps width and
    // rows of 0.
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (set(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 >= 0) {
        ink.left = g->bitmap_left + x0;
        // left counts from the pen and top counts upward from the baseline, so the crop adds x0 to
        // left and takes y0 from top.
        ink.top = g->bitmap_top - y0;
        ink.width = x1 - x0 + 1;
        ink.rows = y1 - y0 + 1;
        ink.on.assign(size_t(ink.width) * ink.rows, 0);
        for (int y = 0; y < ink.rows; ++y)
            for (int x = 0; x < ink.width; ++x) ink.on[size_t(y) * ink.width + x] = set(x0 + x, y0 + y);
    }
    if (recipe.bold) {
        // Each ink pixel also inks its right neighbour: one column wider.
        if (ink.width > 0) {
            std::vector<uint8_t> wide(size_t(ink.width + 1) * ink.rows, 0);
            for (int y = 0; y < ink.rows; ++y)
                for (int x = 0; x < ink.width; ++x)
                    if (ink.at(x, y)) wide[size_t(y) * (ink.width + 1) + x] = wide[size_t(y) * (ink.width + 1) + x + 1] = 1;
            ink.on.swap(wide);
            ++ink.width;
        }
        // The advance grows even for a glyph without ink, so a bold space is one column wider too.
        ++ink.advance;
    }
    return ink;
}

} // namespace

// The overhang allowed is one column plus one per 15 pixels of size: 14 pixels allow 1, and 30
// allow 3.
int allowedOverhang(int pixels) { return 1 + pixels / 15; }

CellFit fitCell(int inkLeft, int inkWidth, int advance, int spacing) {
    CellFit f;
    // The cell is the advance with the spacing added and the game's blank column taken off, so
    // advance 8 and spacing 1 give 8.
    const int cell = advance + spacing - 1;
    if (inkWidth <= 0) {
        // A blank (the space) keeps a column at least; a code the face lacks may have none.
        f.width = std::max(cell, advance > 0 ? 1 : 0);
        return f;
    }
    // Ink that starts left of the pen is moved right to column 0.
    f.x = std::max(0, inkLeft);
    // The face's own cell is its advance less the game's blank column; one more column is the
    // left bearing the small sizes keep. Beyond that the ink moves left into its bearing.
    const int beyond = f.x + inkWidth - (advance - 1);
    // Example with advance 8: ink at column 2 that is 8 wide goes 3 past column 7, so it moves
    // left by 2 to column 0, still overhangs by 1, and the cell stays 8 wide.
    if (beyond > 1) f.x -= std::min(f.x, beyond - 1);
    f.over = std::max(0, f.x + inkWidth - (advance - 1));
    // The cell widens when the ink still reaches past it.
    f.width = std::max(cell, f.x + inkWidth);
    return f;
}

std::vector<FontRecipe> readFontTable(const std::string& path) {
    std::ifstream table(path);
    if (!table) throw std::runtime_error("cannot open " + path);
    std::vector<FontRecipe> recipes;
    std::string line;
    int number = 0;
    while (std::getline(table, line)) {
        ++number;
        // '#' starts a comment anywhere on a line, and a line left with no word is skipped.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        FontRecipe s;
        s.line = number;
        if (!(words >> s.file)) continue;
        std::string extra;
        // The fields come in order: file, face, pixel size, first and last code, and mode. After
        // them come the options bold, ascent=, descent= and spacing=, and any other word makes the
        // line bad.
        bool ok = bool(words >> s.face >> s.pixels >> s.first >> s.last >> s.mode);
        while (ok && (words >> extra)) {
            if (extra == "bold")
                s.bold = true;
            else if (extra.rfind("ascent=", 0) == 0)
                s.ascent = std::atoi(extra.c_str() + 7);
            else if (extra.rfind("descent=", 0) == 0)
                s.descent = std::atoi(extra.c_str() + 8);
            else if (extra.rfind("spacing=", 0) == 0)
                s.spacing = std::atoi(extra.c_str() + 8);
            else
                ok = false;
        }
        // mode is either mono or a grey threshold from 1 to 255.
        if (ok && s.mode != "mono") {
            int t = std::atoi(s.mode.c_str());
            ok = t >= 1 && t <= 255;
        }
        // Sizes must be 4 to 200 pixels, and the codes must form a non-empty range within 32 to
        // 255. A bad line throws with its number.
        if (!ok || s.pixels < 4 || s.pixels > 200 || s.first < 32 || s.last < s.first || s.last > 255)
            throw lineError(path, number, "bad font line");
        recipes.push_back(s);
    }
    return recipes;
}

std::vector<HandGlyph> readHandGlyphs(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<HandGlyph> glyphs;
    std::string line;
    int number = 0;
    bool open = false;
    while (std::getline(in, line)) {
        ++number;
        // Carriage returns are dropped, so files with CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool row = !line.empty() && line.find_first_not_of(".#") == std::string::npos;
        // Outside a glyph a line beginning with '#' is a comment; inside one it is a row.
        if (line.empty() || (line[0] == '#' && !(open && row))) {
            // An empty line or a comment closes the open glyph, so rows after it need a new FILE
            // CHAR line.
            open = false;
            continue;
        }
        if (row) {
            if (!open) throw lineError(path, number, "a glyph's row without its \"FILE CHAR\" line");
            // Every row must match the width of the glyph's first row, which always exists because
            // it is read together with the header.
            if (line.size() != glyphs.back().rows.front().size())
                throw lineError(path, number, "rows of one glyph differ in width");
            glyphs.back().rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        HandGlyph g;
        std::string ch, rest;
        g.line = number;
        // The header must have exactly two words, and a third one throws.
        if (!(words >> g.file >> ch) || (words >> rest)) throw lineError(path, number, "expected \"FILE CHAR\"");
        // A single character is taken as itself, so 5 means code 53. Two or three digits are a
        // decimal code, as in 65 for A.
        if (ch.size() == 1)
            g.code = uint8_t(ch[0]);
        else if (ch.find_first_not_of("0123456789") == std::string::npos && ch.size() <= 3)
            g.code = std::atoi(ch.c_str());
        else
            throw lineError(path, number, "CHAR is one character or a code in decimal");
        if (g.code < 32 || g.code > 255) throw lineError(path, number, "a code from 32 to 255");
        // The first row comes on the next line; an empty glyph is caught by its font.
        glyphs.push_back(g);
        if (!std::getline(in, line)) throw lineError(path, number, "a glyph without rows");
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The line after the header must be a row, so a line such as ## is taken here as a row,
        // not a comment.
        if (line.empty() || line.find_first_not_of(".#") != std::string::npos)
            throw lineError(path, number, "a glyph's rows are '#' and '.'");
        glyphs.back().rows.push_back(line);
        open = true;
    }
    return glyphs;
}

RenderedFont renderFont(const std::string& faceDir, const FontRecipe& recipe, const std::vector<HandGlyph>& hand) {
    RenderedFont out;
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        out.problems.push_back("FreeType failed to start");
        return out;
    }
    FT_Face face;
    const std::string facePath = faceDir + "/" + recipe.face;
    if (FT_New_Face(library, facePath.c_str(), 0, &face)) {
        out.problems.push_back("cannot open " + facePath);
        FT_Done_FreeType(library);
        return out;
    }
    // Only the height is given, and a width of 0 makes FreeType use the same value.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(recipe.pixels));

    // Rows from the tallest ascender to the deepest descender of the printable ASCII set;
    // accents above that are cut, so the line spacing stays that of plain text.
    int ascent = 0, descent = 0;
    for (int c = 33; c < 127; ++c) {
        Ink ink = renderInk(face, recipe, c);
        // Ascent and descent use FreeType's bitmap box, faint rows included, not the cropped ink.
        if (ink.boxRows == 0) continue;
        ascent = std::max(ascent, ink.boxTop);
        descent = std::max(descent, ink.boxRows - ink.boxTop);
    }
    // A recipe ascent or descent of 0 or more replaces the measured value.
    if (recipe.ascent >= 0) ascent = recipe.ascent;
    if (recipe.descent >= 0) descent = recipe.descent;
    FontSource& font = out.font;
    font.height = ascent + descent;
    font.first = recipe.first;
    const int allowed = allowedOverhang(recipe.pixels);
    auto problem = [&](int code, const std::string& what) { out.problems.push_back(glyphName(code) + ": " + what); };

    for (int c = recipe.first; c <= recipe.last; ++c) {
        Ink ink = renderInk(face, recipe, c);
        const HandGlyph* drawn = nullptr;
        // The loop does not stop at a match, so when a code is drawn twice the last drawing wins.
        for (const HandGlyph& h : hand)
            if (h.file == recipe.file && h.code == c) drawn = &h;
        if (drawn) {
            FontGlyph glyph = glyphFromRows(drawn->rows);
            if (int(drawn->rows.size()) != font.height)
                problem(c, "drawn with " + std::to_string(drawn->rows.size()) + " rows; the font has " +
                               std::to_string(font.height));
            else if (std::none_of(glyph.pixels.begin(), glyph.pixels.end(), [](uint8_t p) { return p != 0; }))
                problem(c, "drawn without ink");
            else if (ink.rendered && glyph.width - (ink.advance - 1) > allowed)
                problem(c, "drawn " + std::to_string(glyph.width) + " columns wide for an advance of " +
                               std::to_string(ink.advance));
            // A drawing with the wrong number of rows is replaced by a blank one column wide, so
            // every code still adds exactly one glyph and the index code - first stays correct.
            if (int(drawn->rows.size()) != font.height) glyph = FontGlyph{1, std::vector<uint8_t>(size_t(font.height), 0)};
            font.glyphs.push_back(std::move(glyph));
            continue;
        }
        // A code the face cannot load becomes a blank with advance 0. Its cell is spacing - 1
        // columns wide, or none when that is not positive.
        if (!ink.rendered) ink = Ink();
        // Lost rows are those above the ascent plus those below the descent. With ascent 10,
        // descent 3, top 12 and 16 rows, 2 are lost above and 1 below.
        const int lost = std::max(0, ink.top - ascent) + std::max(0, ink.rows - ink.top - descent);
        // Only printable ASCII reports missing ink or lost rows, and other codes are cut without a
        // report.
        if (isAsciiPrintable(c)) {
            if (ink.width == 0)
                problem(c, "no ink");
            else if (lost > 0)
                problem(c, std::to_string(lost) + " rows of ink fall outside the font's " + std::to_string(font.height) +
                               " rows: draw it in the glyph table");
        }
        CellFit fit = fitCell(ink.left, ink.width, ink.advance, recipe.spacing);
        if (fit.over > allowed)
            problem(c, "its ink is " + std::to_string(fit.over) + " columns wider than its advance of " +
                           std::to_string(ink.advance) + ": draw it in the glyph table");
        FontGlyph glyph;
        // Widths are capped at 255, and ink past that width is cut.
        glyph.width = std::min(fit.width, 255);
        glyph.pixels.assign(size_t(glyph.width) * font.height, 0);
        for (int y = 0; y < ink.rows; ++y) {
            // The ink's first row lands ascent - top rows below the font's first row, and rows
            // outside the font are skipped.
            int row = ascent - ink.top + y;
            if (row < 0 || row >= font.height) continue;
            for (int x = 0; x < ink.width; ++x)
                if (fit.x + x < glyph.width && ink.at(x, y)) glyph.pixels[size_t(row) * glyph.width + fit.x + x] = 1;
        }
        font.glyphs.push_back(std::move(glyph));
    }
    // Drawings for this file outside its code range are never used, only reported.
    for (const HandGlyph& h : hand)
        if (h.file == recipe.file && (h.code < recipe.first || h.code > recipe.last))
            problem(h.code, "drawn by hand but outside the font's codes");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Any finding fontProblem makes on the assembled font joins the other problems.
    std::string wrong = fontProblem(font);
    if (!wrong.empty()) out.problems.push_back(wrong);
    return out;
}

} // namespace kit::fonts
