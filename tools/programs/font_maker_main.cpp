// font_maker TABLE FACE_DIR OUTPUT_DIR: renders the game's bitmap fonts from outline faces.
//
// Each table line names one font:  FILE FACE PIXELS FIRST LAST MODE [EXTRA]
//   FILE     output path under OUTPUT_DIR ("art/f_tosk15.FNT")
//   FACE     a font file in FACE_DIR
//   PIXELS   the em size in pixels given to FreeType
//   FIRST LAST  the character codes, Windows-1252 (LAST is the stand-in for codes outside)
//   MODE     "mono" (hinted for one bit per pixel) or a threshold 1-255 over grey rendering
//   EXTRA    optional words: "bold" thickens strokes by one pixel to the right; "ascent=N"
//            and "descent=N" fix the rows above and below the baseline (ink beyond is cut);
//            "spacing=N" adds N columns to every advance (may be negative)
// Blank lines and text after '#' are ignored.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kit/images/font_writer.h"

namespace {

// Windows-1252 codes 128-159; 0 where the code has no character.
const uint16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

uint32_t unicodeOf(int code) {
    if (code >= 128 && code < 160) return cp1252High[code - 128];
    return uint32_t(code);
}

struct FontRecipe {
    std::string file, face, mode;
    int pixels = 0, first = 32, last = 126;
    bool bold = false;
    int ascent = -1, descent = -1, spacing = 0;
};

struct Rendered {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> ink;   // width x rows
};

bool render(FT_Face face, const FontRecipe& recipe, int code, Rendered& out) {
    out = Rendered();
    uint32_t u = unicodeOf(code);
    FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
    bool mono = recipe.mode == "mono";
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face, index, flags)) return false;
    FT_GlyphSlot g = face->glyph;
    if (!mono && g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL)) return false;
    int threshold = mono ? 1 : std::stoi(recipe.mode);
    const FT_Bitmap& b = g->bitmap;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.width = int(b.width);
    out.rows = int(b.rows);
    out.advance = int((g->advance.x + 32) >> 6) + recipe.spacing;
    out.ink.assign(size_t(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* row = b.buffer + y * b.pitch;
            bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
                                                        : row[x] >= threshold;
            out.ink[size_t(y) * out.width + x] = on;
        }
    if (recipe.bold && out.width > 0) {
        // Each ink pixel also inks its right neighbour: one column wider.
        std::vector<uint8_t> wide(size_t(out.width + 1) * out.rows, 0);
        for (int y = 0; y < out.rows; ++y)
            for (int x = 0; x < out.width; ++x)
                if (out.ink[size_t(y) * out.width + x]) {
                    wide[size_t(y) * (out.width + 1) + x] = 1;
                    wide[size_t(y) * (out.width + 1) + x + 1] = 1;
                }
        out.ink.swap(wide);
        ++out.width;
        ++out.advance;
    }
    return true;
}

bool makeFont(FT_Library library, const std::string& faceDir, const std::string& outDir, const FontRecipe& recipe) {
    FT_Face face;
    std::string facePath = faceDir + "/" + recipe.face;
    if (FT_New_Face(library, facePath.c_str(), 0, &face)) {
        fprintf(stderr, "font_maker: cannot open %s\n", facePath.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(recipe.pixels));

    // Rows from the tallest ascender to the deepest descender of the printable ASCII set;
    // accents above that are cut, so the line spacing stays that of plain text.
    int ascent = 0, descent = 0;
    Rendered r;
    for (int c = 33; c < 127; ++c) {
        if (!render(face, recipe, c, r)) continue;
        if (r.rows == 0) continue;
        ascent = std::max(ascent, r.top);
        descent = std::max(descent, r.rows - r.top);
    }
    if (recipe.ascent >= 0) ascent = recipe.ascent;
    if (recipe.descent >= 0) descent = recipe.descent;
    kit::FontSource font;
    font.height = ascent + descent;
    font.first = recipe.first;
    for (int c = recipe.first; c <= recipe.last; ++c) {
        kit::FontGlyph glyph;
        if (!render(face, recipe, c, r)) r = Rendered();
        // Ink starting left of the pen is moved in; the game puts one blank column after
        // every glyph, so the glyph itself is its advance less that column.
        int shift = r.left < 0 ? -r.left : 0;
        int x0 = r.left + shift;
        glyph.width = std::max(r.advance - 1, r.width ? x0 + r.width : 0);
        if (c == ' ' || (r.width == 0 && r.advance > 1)) glyph.width = std::max(r.advance - 1, 1);
        glyph.width = std::min(glyph.width, 255);
        glyph.pixels.assign(size_t(glyph.width) * font.height, 0);
        for (int y = 0; y < r.rows; ++y) {
            int row = ascent - r.top + y;
            if (row < 0 || row >= font.height) continue;
            for (int x = 0; x < r.width; ++x) {
                int col = x0 + x;
                if (col < glyph.width && r.ink[size_t(y) * r.width + x]) glyph.pixels[size_t(row) * glyph.width + col] = 1;
            }
        }
        font.glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    std::string problem = kit::fontProblem(font);
    if (!problem.empty()) {
        fprintf(stderr, "font_maker: %s: %s\n", recipe.file.c_str(), problem.c_str());
        return false;
    }
    std::string path = outDir + "/" + recipe.file;
    if (!kit::saveFont(path, font)) {
        fprintf(stderr, "font_maker: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s table face-dir output-dir\n", argv[0]);
        return 2;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        fprintf(stderr, "font_maker: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<FontRecipe> recipes;
    std::string line;
    int lineNumber = 0;
    while (std::getline(table, line)) {
        ++lineNumber;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        FontRecipe s;
        if (!(words >> s.file)) continue;
        std::string extra;
        bool ok = bool(words >> s.face >> s.pixels >> s.first >> s.last >> s.mode);
        while (ok && (words >> extra)) {
            if (extra == "bold")
                s.bold = true;
            else if (extra.rfind("ascent=", 0) == 0)
                s.ascent = atoi(extra.c_str() + 7);
            else if (extra.rfind("descent=", 0) == 0)
                s.descent = atoi(extra.c_str() + 8);
            else if (extra.rfind("spacing=", 0) == 0)
                s.spacing = atoi(extra.c_str() + 8);
            else
                ok = false;
        }
        if (ok && s.mode != "mono") {
            int t = atoi(s.mode.c_str());
            ok = t >= 1 && t <= 255;
        }
        if (!ok || s.pixels < 4 || s.pixels > 200 || s.first < 32 || s.last < s.first || s.last > 255) {
            fprintf(stderr, "%s:%d: bad font line\n", argv[1], lineNumber);
            return 1;
        }
        recipes.push_back(s);
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        fprintf(stderr, "font_maker: FreeType failed to start\n");
        return 1;
    }
    bool ok = true;
    for (const FontRecipe& s : recipes) ok = makeFont(library, argv[2], argv[3], s) && ok;
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
