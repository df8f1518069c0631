#include "framework/graphics/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/graphics/viewport.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/images/font_writer.h"

namespace {

// Height 3, codes 32 to 90. Space is 2 wide and blank, 'A' 2 wide, 'B' 3, 'I' 1, 'W' 5; the
// last glyph ('Z', an X mark 4 wide) stands for every code outside the font. Every other code
// is a full 3 x 3 block.
kit::FontSource tinyFont() {
    kit::FontSource f;
    f.height = 3;
    f.first = 32;
    for (int c = 32; c <= 90; ++c) {
        std::vector<std::string> rows = {"###", "###", "###"};
        if (c == ' ') rows = {"..", "..", ".."};
        if (c == 'A') rows = {"#.", ".#", "#."};
        if (c == 'B') rows = {"###", "#..", "##."};
        if (c == 'I') rows = {"#", "#", "#"};
        if (c == 'W') rows = {"#...#", "#.#.#", ".#.#."};
        if (c == 'Z') rows = {"#..#", ".##.", "#..#"};
        f.glyphs.push_back(kit::glyphFromRows(rows));
    }
    return f;
}

// A font of height 9 with a single glyph, for vertical layout.
kit::FontSource tallFont() {
    kit::FontSource f;
    f.height = 9;
    f.first = 'A';
    f.glyphs.push_back(kit::glyphFromRows(std::vector<std::string>(9, "##")));
    return f;
}

class Fonts : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        write("tiny.FNT", kit::writeFont(tinyFont()));
        write("tall.FNT", kit::writeFont(tallFont()));
        const char* names[] = {"tiny", "tall"};
        fontSet = new FontSet(names, 2);
    }
    void TearDown() override {
        delete fontSet;
        fontSet = nullptr;
        DataDirTest::TearDown();
    }

    // '.' untouched (0), '#' colour 240, 'o' colour 255, '?' anything else.
    static std::vector<std::string> rows(const Image& image) {
        std::vector<std::string> out;
        for (int y = 0; y < image.height; ++y) {
            std::string row;
            for (int x = 0; x < image.width; ++x) {
                uint8_t p = image.row(y)[x];
                row += p == 0 ? '.' : p == 240 ? '#' : p == 255 ? 'o' : '?';
            }
            out.push_back(row);
        }
        return out;
    }

    static std::string loadError(const char* name) {
        try {
            Font font(name);
        } catch (const Error& e) {
            return e.message();
        }
        return "no error";
    }

    static void clear(Image& image) {
        for (int i = 0; i < image.width * image.height; ++i) image.pixels[i] = 0;
    }
};

using Rows = std::vector<std::string>;

TEST_F(Fonts, LoadsHeaderWidthsOffsetsAndBits) {
    Font font("tiny");   // ".FNT" added
    EXPECT_EQ(font.height, 3);
    EXPECT_EQ(font.first, 32);
    EXPECT_EQ(font.count, 59);
    EXPECT_EQ(font.widths['A' - 32], 2);
    EXPECT_EQ(font.widths['W' - 32], 5);
    // Space (2) and '!' .. '@' (32 glyphs of 3) lie before 'A', each width x 3 bits.
    EXPECT_EQ(font.offsets[0], 0);
    EXPECT_EQ(font.offsets[1], 6);
    EXPECT_EQ(font.offsets['A' - 32], 6 + 32 * 9);
    EXPECT_EQ(font.offsets['B' - 32], 6 + 32 * 9 + 6);
}

struct BadFont {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
};

class FontErrors : public Fonts, public ::testing::WithParamInterface<BadFont> {};

TEST_P(FontErrors, RejectsWithTheLoaderTexts) {
    write("bad.fnt", GetParam().bytes);
    EXPECT_EQ(loadError("bad.fnt"), GetParam().message + label("bad.fnt", "bad.fnt")) << GetParam().what;
}

std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> with) {
    for (size_t i = 0; i < with.size(); ++i) bytes[at + i] = with[i];
    return bytes;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// 1 x 2 x 3 widths, height 3, first 'a': 18 bits in 3 bytes.
const std::vector<uint8_t> small = {3, 'a', 0, 3, 0, 3, 0, 1, 2, 3, 0xFF, 0xFF, 0xC0};

INSTANTIATE_TEST_SUITE_P(
    Header, FontErrors,
    ::testing::Values(
        BadFont{"short header", cut(small, 5), "Couldn't read Font header in "},
        BadFont{"no glyphs", patched(small, 3, {0, 0}), "Couldn't read Font header in "},
        BadFont{"no rows", patched(small, 0, {0}), "Couldn't read Font header in "},
        BadFont{"short widths", cut(small, 9), "Couldn't read Font width table in "},
        // 3 glyphs of 255 x 255 bits: offsets beyond 16 bits.
        BadFont{"offsets over 16 bits", patched(small, 0, {255, 'a', 0, 3, 0, 0xFF, 0xFF, 255, 255, 255}),
                "Couldn't read Font width table in "},
        BadFont{"stream shorter than the glyphs", patched(small, 5, {2, 0}), "Couldn't read Font bit stream in "},
        BadFont{"short stream", cut(small, 12), "Couldn't read Font bit stream in "}));

TEST_F(Fonts, MissingFileAndTheValidSmallFont) {
    // The data-file lookup gives up on a missing file with its own question.
    EXPECT_NE(loadError("absent").find("absent.FNT"), std::string::npos);
    write("good.fnt", small);
    EXPECT_EQ(loadError("good.fnt"), "no error");
}

TEST_F(Fonts, MeasuresCharactersAndTexts) {
    Font* f = fontSet->font(0);
    EXPECT_EQ(f->charWidth('A'), 2);
    EXPECT_EQ(f->charWidth('z'), 0);   // drawn with the last glyph, but measured as nothing
    EXPECT_EQ(f->charWidth(31), 0);
    EXPECT_EQ(f->textWidth("AB"), 3 + 4);
    EXPECT_EQ(f->textWidth("AB|W\rI"), 7);          // "|" and CR end lines
    EXPECT_EQ(f->textExtent("AB\rC"), Point(7, 3 + 4));
    EXPECT_EQ(f->textExtent("A|W"), Point(3 + 1 + 6, 3));   // "|" measured (outside: 0 + 1)
    EXPECT_EQ(f->textExtent(""), Point(0, 3));
}

TEST_F(Fonts, FontNumbersOutsideTheSetGiveFontZero) {
    EXPECT_EQ(fontSet->font(1)->height, 9);
    EXPECT_EQ(fontSet->font(2), fontSet->font(0));
    EXPECT_EQ(fontSet->font(-1), fontSet->font(0));
    EXPECT_EQ(getFont(7), fontSet->font(0));
    Image image(4, 4);
    Viewport v(&image, Box());
    TextStyle style(&v, 9);
    EXPECT_EQ(style.font, fontSet->font(0));
    EXPECT_EQ(style.colour, 240);
    EXPECT_EQ(style.secondColour, 255);
    EXPECT_EQ(style.flags, TextTransparent);
    EXPECT_EQ(style.pen, Point(0, 0));
}

TEST_F(Fonts, FailedSetReleasesWhatItLoaded) {
    const char* names[] = {"tiny", "absent"};
    EXPECT_THROW(FontSet(names, 2), Error);   // the sanitizer build checks nothing leaks
}

TEST_F(Fonts, DrawsGlyphsOpaqueOrTransparentAndAdvances) {
    Image image(12, 4);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.setPen(Point(1, 0));
    style.drawChar('A');
    style.flags = 0;
    style.drawChar('B');
    style.drawChar(10);         // below 32: nothing, pen stays
    style.drawChar('z');        // outside: the last glyph, advancing by its width + 1
    EXPECT_EQ(style.pen, Point(1 + 3 + 4 + 5, 0));
    EXPECT_EQ(rows(image), (Rows{".#..###.#oo#",
                                 "..#.#oo.o##o",
                                 ".#..##o.#oo#",
                                 "............"}));
}

TEST_F(Fonts, ClipsAtEveryEdge) {
    Image image(8, 6);
    clear(image);
    Viewport v(&image, Box(2, 1, 4, 3));   // 4 x 3 window inside the image
    TextStyle style(&v, 0);
    style.setPen(Point(-3, -1));
    style.drawChar('W');                   // columns 3-4 and rows 1-2 of the glyph
    style.setPen(Point(3, 1));
    style.drawChar('B');                   // column 0, rows 0-1 only
    style.setPen(Point(-10, -10));
    style.drawChar('W');                   // wholly outside
    EXPECT_EQ(style.pen, Point(-4, -10));
    EXPECT_EQ(rows(image), (Rows{"........",
                                 "...#....",
                                 "..#..#..",
                                 ".....#..",
                                 "........",
                                 "........"}));
}

TEST_F(Fonts, ShadowAndBoldDrawFourPasses) {
    Image image(6, 5);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.flags = TextTransparent | TextShadow | TextBold;
    style.setPen(Point(2, 1));
    style.drawChar('I');
    // Passes in order: (0, 0) and (1, 0) in the second colour, then (1, 1) and (2, 1).
    EXPECT_EQ(rows(image), (Rows{"oo....",
                                 "o##...",
                                 "o##...",
                                 ".##...",
                                 "......"}));
    EXPECT_EQ(style.pen, Point(4, 1));
    EXPECT_EQ(style.flags, TextTransparent | TextShadow | TextBold);
    EXPECT_EQ(style.colour, 240);
}

TEST_F(Fonts, LinesReturnToTheMarginAndCentre) {
    Image image(12, 8);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.setPen(Point(1, 0));
    style.drawText("AB\rI\r");
    EXPECT_EQ(style.pen, Point(1, 8));   // after a final return: the margin of the next line
    style.drawText("I");
    EXPECT_EQ(rows(image), (Rows{".#..###.....",
                                 "..#.#.......",
                                 ".#..##......",
                                 "............",
                                 ".#..........",
                                 ".#..........",
                                 ".#..........",
                                 "............"}));
    EXPECT_EQ(style.pen, Point(3, 8));

    // Centred: (12 - 7) / 2 = 2 for "AB"; code 1 sends the rest of its line to the margin,
    // the next line is centred again ("I": (12 - 2) / 2 = 5).
    Image tall(12, 12);
    clear(tall);
    Viewport tv(&tall, Box());
    style.target = &tv;
    style.flags = TextTransparent | TextCentreLines;
    style.setPen(Point(0, 0));
    style.drawText("AB\r\1I\rI");
    EXPECT_EQ(rows(tall), (Rows{"..#..###....",
                                "...#.#......",
                                "..#..##.....",
                                "............",
                                "#...........",
                                "#...........",
                                "#...........",
                                "............",
                                ".....#......",
                                ".....#......",
                                ".....#......",
                                "............"}));
    EXPECT_EQ(style.pen, Point(7, 8));
}

TEST_F(Fonts, CentresTheBlockVertically) {
    Image image(10, 20);
    Viewport v(&image, Box());
    TextStyle style(&v, 1);   // height 9
    style.flags = TextTransparent | TextCentreBlock;
    style.drawText("A");
    EXPECT_EQ(style.pen.y, 5);
    style.drawText("A\rA");   // two lines: 19 high
    EXPECT_EQ(style.pen.y, 10);
    style.pen = Point(0, 0);
    style.drawText("A\rA\rA");   // 29 high, limited to the viewport: starts at 0
    EXPECT_EQ(style.pen.y, 20);
}

TEST_F(Fonts, WordWrapBreaksAtTheLastSpace) {
    // "BB" is 8 wide, a space 3: "BB BB" (19) fits, the third word wraps without the spaces
    // before it.
    Image image(19, 8);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.flags = TextTransparent | TextWordWrap;
    style.drawText("BB BB  BB");
    EXPECT_EQ(rows(image), (Rows{"###.###....###.###.",
                                 "#...#......#...#...",
                                 "##..##.....##..##..",
                                 "...................",
                                 "###.###............",
                                 "#...#..............",
                                 "##..##.............",
                                 "..................."}));

    // Centred, a wrapped line is centred on its width before the break: "I I I I" (17)
    // at 1, the rest "I I I" (12) at 3.
    clear(image);
    style.flags = TextTransparent | TextWordWrap | TextCentreLines;
    style.setPen(Point(0, 0));
    style.drawText("I I I I I I I");
    EXPECT_EQ(rows(image)[0], ".#....#....#....#..");
    EXPECT_EQ(rows(image)[4], "...#....#....#.....");
}

TEST_F(Fonts, WordWiderThanTheViewportFallsToTheLastLine) {
    // In a viewport 11 high the walk stops on reaching line y 8 (11 - 3). The word never
    // breaks: each character past the width opens an empty line, then the whole word is
    // drawn unwrapped on the last line.
    Image image(8, 11);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.flags = TextTransparent | TextWordWrap;
    style.drawText("IIIIIIWI");
    Rows r = rows(image);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(r[y], "........") << y;
    EXPECT_EQ(r[8], "#.#.#.#.");
    EXPECT_EQ(style.pen.y, 8);
    EXPECT_EQ(style.pen.x, 6 * 2 + 6 + 2);
}

TEST_F(Fonts, PrintFormatsAndIsBounded) {
    Image image(40, 4);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    style.print("%d%s", 7, "I");   // digits are blocks in this font
    EXPECT_EQ(rows(image)[0].substr(0, 7), "###.#..");
    std::string longText(5000, 'I');
    style.pen = Point(0, 0);
    style.print("%s", longText.c_str());
    EXPECT_EQ(style.pen.x, 1999 * 2);   // at most 1999 characters reach the text
}

TEST_F(Fonts, WithoutAFontSetNothingIsDrawn) {
    FontSet* saved = fontSet;
    fontSet = nullptr;
    Image image(4, 4);
    clear(image);
    Viewport v(&image, Box());
    TextStyle style(&v, 0);
    EXPECT_EQ(style.font, nullptr);
    style.drawText("AB");
    style.drawChar('A');
    EXPECT_EQ(style.pen, Point(0, 0));
    fontSet = saved;
}

} // namespace
