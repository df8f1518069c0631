// Bitmap fonts (".FNT") and the text drawing state every text drawer builds on the stack.
//
// .FNT, little-endian: height (1 byte), first code (2), count (2), bit-stream length (2),
// count widths (1 byte each), then the glyphs as one bit stream without gaps, row by row,
// most significant bit first. Glyph offsets are 16-bit bit positions.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/graphics/rect.h"

class Viewport;

class Font {
public:
    // Adds ".FNT" when the name has no extension. Throws "Couldn't open Font File",
    // "Couldn't read Font header in %s", "Couldn't read Font width table in %s" or
    // "Couldn't read Font bit stream in %s" (also for a header the rest cannot agree with).
    explicit Font(const char* name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // 0 for a code outside the font.
    int charWidth(int code) const;
    // The widest line; lines end at a carriage return or "|"; each character counts width + 1.
    int textWidth(const char* text) const;
    // x: as textWidth but only a carriage return ends a line; y: height + (height + 1) for
    // every carriage return.
    Point textExtent(const char* text) const;

    // The glyph that stands for a code: codes outside the font use the last one.
    int glyphIndex(int code) const {
        return code >= first && code < first + count ? code - first : count - 1;
    }

    uint16_t height = 0;
    uint16_t first = 0;
    uint16_t count = 0;
    uint8_t* widths = nullptr;
    uint16_t* offsets = nullptr;   // bit offset of each glyph
    uint8_t* bits = nullptr;
    uint16_t length = 0;           // bytes in bits
};

// The file names of the nine fonts, by font number.
constexpr int StandardFontCount = 9;
extern const char* const standardFontNames[StandardFontCount];

class FontSet {
public:
    // The nine standard fonts.
    FontSet();
    // Any list of fonts, numbered in the order given (tests, tools).
    FontSet(const char* const* names, int n);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Font n, or font 0 when n is outside the set.
    Font* font(int n) const;

    Font** fonts = nullptr;
    uint8_t count = 0;
};

// Made and deleted by the graphics start-up and shut-down; null otherwise.
extern FontSet* fontSet;
// fontSet->font(n); null while there is no set.
Font* getFont(int n);

// TextStyle::flags
enum : uint8_t {
    TextTransparent = 0x01,   // glyph background pixels left unchanged
    TextCentreLines = 0x02,   // each line centred horizontally in the viewport
    TextCentreBlock = 0x04,   // the whole text centred vertically in the viewport
    TextWordWrap = 0x08,      // lines broken at spaces at the viewport's width
    TextShadow = 0x10,        // each glyph first one left and one up in the second colour
    TextBold = 0x20,          // each glyph first one to the left
};

class TextStyle {
public:
    // font: a number of the global set (font 0 outside it). Colour 240, second colour 255,
    // transparent, pen (0, 0).
    TextStyle(Viewport* viewport, int font);

    void setPen(Point p) { pen = p; }
    // One glyph at the pen; the pen moves right by its width + 1. Codes below 32 do nothing.
    void drawChar(int code);
    // Carriage returns break lines; code 1 ends centring for the rest of its line.
    void drawText(const char* text);
    // printf-style into a 2000-byte buffer (longer results are cut), then drawText.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The lines drawText would draw from the pen, in order, as parts of the text, without
    // drawing them; the pen is left where it was.
    std::vector<std::string_view> layOut(const char* text);

    Viewport* target = nullptr;
    Font* font = nullptr;
    uint8_t colour = 240;
    uint8_t secondColour = 255;
    uint8_t flags = TextTransparent;
    Point pen;

private:
    void drawGlyph(int code);
    void drawRange(const char* from, const char* to, int x);

    std::vector<std::string_view>* laidOut_ = nullptr;  // while layOut walks the text
};
