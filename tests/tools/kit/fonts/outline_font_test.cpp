// The game's fonts set at their widths: where a glyph's ink goes in its cell, every glyph of
// every font of the data checked against its advance, and the fonts of the data tree as the
// kit renders them now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/fonts/outline_font.h"

namespace fs = std::filesystem;
using namespace kit::fonts;

namespace {

const fs::path Sources = MRK_SOURCE_DIR;
const fs::path Tree = MRK_DATA_DIR;

std::string facesDirectory() {
    std::string configured = MRK_FONT_FACES;
    return configured.empty() ? "/usr/share/fonts/truetype/dejavu" : configured;
}

TEST(FitCell, TheCellIsTheAdvanceWidenedOnlyAsFarAsTheInkNeeds) {
    struct Case {
        const char* what;
        int inkLeft, inkWidth, advance, spacing;
        int x, width, over;
    } cases[] = {
        {"ink inside its advance", 1, 4, 7, 0, 1, 6, 0},
        {"a tighter table keeps the ink's bearing", 1, 4, 6, -1, 1, 5, 0},
        {"ink one column past the advance widens the cell", 0, 5, 5, 0, 0, 5, 1},
        {"ink left of the pen starts the cell", -1, 5, 6, 0, 0, 5, 0},
        {"ink far past the advance moves into its bearing first", 2, 6, 6, 0, 0, 6, 1},
        {"but only as far as it must", 3, 5, 6, 0, 1, 6, 1},
        {"and is measured from there", 1, 6, 5, 0, 0, 6, 2},
        {"a blank keeps its advance", 0, 0, 4, -1, 0, 2, 0},
        {"a blank of one column keeps it", 0, 0, 2, -1, 0, 1, 0},
        {"a code without a glyph has no cell", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellFit f = fitCell(c.inkLeft, c.inkWidth, c.advance, c.spacing);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.over, c.over);
    }
    EXPECT_EQ(allowedOverhang(9), 1);
    EXPECT_EQ(allowedOverhang(30), 3);
}

TEST(HandGlyphs, AreReadWithTheirRowsAndRefusedWithTheirLine) {
    const fs::path file = fs::temp_directory_path() / "outline_font_test_glyphs.txt";
    auto read = [&](const std::string& text) {
        std::ofstream(file) << text;
        return readHandGlyphs(file.string());
    };
    std::vector<HandGlyph> g = read("# comment\nart/a.FNT f\n.##\n#..\n\nart/a.FNT 131\n#\n#\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].code, 'f');
    EXPECT_EQ(g[0].rows, (std::vector<std::string>{".##", "#.."}));   // a row may begin with '#'
    EXPECT_EQ(g[1].code, 131);
    EXPECT_EQ(g[1].rows.size(), 2u);
    struct Bad {
        const char* text;
        const char* line;
    } bad[] = {
        {"art/a.FNT f\n.##\n#.\n", ":3:"},          // rows of two widths
        {"art/a.FNT f\n\n.##\n", ":2:"},            // no rows
        {"art/a.FNT f\n.#\n\n..\n", ":4:"},         // a row after the glyph ended
        {"art/a.FNT fx\n.#\n", ":1:"},              // no such character
        {"art/a.FNT f\n.x\n", ":2:"},               // a row of other marks
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            read(b.text);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.line), std::string::npos) << e.what();
        }
    }
    fs::remove(file);
}

// Every glyph of every font: its ink kept whole and within its advance (drawn by hand where
// the outline cannot be), and the data tree's fonts are these.
TEST(GameFonts, EveryGlyphIsSetWithinItsAdvanceAndTheDataTreeHoldsThem) {
    if (!fs::exists(fs::path(facesDirectory()) / "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu faces in " << facesDirectory();
    const std::vector<FontRecipe> recipes = readFontTable((Sources / "data/art/fonts.txt").string());
    const std::vector<HandGlyph> hand = readHandGlyphs((Sources / "data/art/glyphs.txt").string());
    ASSERT_EQ(recipes.size(), 9u);
    for (const FontRecipe& r : recipes) {
        SCOPED_TRACE(r.file);
        RenderedFont f = renderFont(facesDirectory(), r, hand);
        for (const std::string& p : f.problems) ADD_FAILURE() << p;
        ASSERT_EQ(f.font.glyphs.size(), size_t(r.last - r.first + 1));
        const fs::path built = Tree / r.file;
        if (!fs::exists(built)) continue;
        std::ifstream in(built, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(bytes == kit::writeFont(f.font)) << "the data tree's font is not the one rendered now";
    }
}

TEST(GameFonts, TheSmallFontsTellTheirLettersApart) {
    if (!fs::exists(fs::path(facesDirectory()) / "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu faces in " << facesDirectory();
    const std::vector<HandGlyph> hand = readHandGlyphs((Sources / "data/art/glyphs.txt").string());
    for (const FontRecipe& r : readFontTable((Sources / "data/art/fonts.txt").string())) {
        if (r.pixels > 10) continue;
        SCOPED_TRACE(r.file);
        RenderedFont f = renderFont(facesDirectory(), r, hand);
        auto glyph = [&](char c) { return f.font.glyphs[size_t(c - f.font.first)]; };
        // 'f' carries its hook right of its stem at the top, which 't' has not; and no letter
        // carries a blank column on its right.
        auto hooked = [&](char c) {
            const kit::FontGlyph& g = glyph(c);
            auto ink = [&](int x, int y) { return g.pixels[size_t(y * g.width + x)] != 0; };
            int stem = 0, most = -1, top = -1;
            for (int x = 0; x < g.width; ++x) {
                int n = 0;
                for (int y = 0; y < f.font.height; ++y) n += ink(x, y);
                if (n > most) most = n, stem = x;
            }
            for (int y = 0; y < f.font.height && top < 0; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (ink(x, y)) top = y;
            for (int x = stem + 1; x < g.width; ++x)
                if (ink(x, top)) return true;
            return false;
        };
        EXPECT_TRUE(hooked('f'));
        EXPECT_FALSE(hooked('t'));
        for (char c = 'a'; c <= 'z'; ++c) {
            const kit::FontGlyph& g = glyph(c);
            bool inkLast = false;
            for (int y = 0; y < f.font.height; ++y) inkLast = inkLast || g.pixels[size_t(y * g.width + g.width - 1)];
            EXPECT_TRUE(inkLast) << "'" << c << "'";
        }
    }
}

} // namespace
