/*
 * Loads bitmap fonts and draws text with them. Font reads a .FNT file into a width table, glyph
 * bit offsets it computes itself, and a bit stream. FontSet owns up to 255 fonts and falls back to
 * font 0; the global fontSet is reached through getFont. TextStyle carries the pen, colours and
 * flags: drawText breaks and places lines, and drawRange passes each line to drawChar. drawChar
 * adds shadow and bold copies before drawGlyph clips and writes one glyph. layOut runs the same
 * walk, with drawRange recording line spans instead of drawing.
 */
#include "framework/graphics/font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "framework/files/byte_order.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/core/memory.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr int HeaderSize = 7;
// Glyph offsets are 16-bit bit positions.
constexpr uint32_t MaxGlyphBits = 65535;
constexpr int PrintBufferSize = 2000;
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t CentringOff = 1;

// Saturates to the int16_t range of Point, so a pen pushed far off the window stops at the limit
// instead of wrapping.
int16_t clampPen(int v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

} // namespace

const char* const standardFontNames[StandardFontCount] = {
    "art\\f_tosk_5", "art\\f_tosk08", "art\\f_tosk15", "art\\f_tosk32", "art\\f_urvi14",
    "art\\f_urvo_8", "art\\f_urvo10", "art\\f_urvo15", "art\\f_urvo32",
};

FontSet* fontSet = nullptr;

Font::Font(const char* name) {
    CharBuffer fileName(strlen(name) + 5);
    setDefaultExtension(fileName.data(), name, ".FNT", false);
    std::fstream file;
    if (!openDataFile(file, fileName.data(), std::ios::in | std::ios::binary))
        throw Error::format("Couldn't open Font File %s", dataFileLabel(fileName.data()).c_str());
    try {
        uint8_t header[HeaderSize];
        if (!file.read(reinterpret_cast<char*>(header), HeaderSize))
            throw Error::format("Couldn't read Font header in %s", dataFileLabel(fileName.data()).c_str());
        height = header[0];
        first = bytes::le16(header + 1);
        count = bytes::le16(header + 3);
        length = bytes::le16(header + 5);
        // A font needs at least one glyph (it stands for every code outside the font) and rows.
        if (count == 0 || height == 0)
            throw Error::format("Couldn't read Font header in %s", dataFileLabel(fileName.data()).c_str());

        widths = new uint8_t[count];
        offsets = new uint16_t[count];
        // At least one byte, so the array exists even for an empty stream.
        bits = new uint8_t[length ? length : 1];
        if (!file.read(reinterpret_cast<char*>(widths), count))
            throw Error::format("Couldn't read Font width table in %s", dataFileLabel(fileName.data()).c_str());

        // Offsets are running sums of width times height. With height 8 and widths 5 and 6, glyphs
        // start at bits 0 and 40, and the stream needs 88 bits, which is 11 bytes. Totals above
        // 65535 would not fit the 16-bit offsets.
        uint32_t offset = 0;
        for (unsigned i = 0; i < count; ++i) {
            offsets[i] = uint16_t(offset);
            offset += uint32_t(widths[i]) * height;
            if (offset > MaxGlyphBits)
                throw Error::format("Couldn't read Font width table in %s", dataFileLabel(fileName.data()).c_str());
        }
        // Every glyph must lie inside the stream, or drawing would read past it.
        if (offset > uint32_t(length) * 8)
            throw Error::format("Couldn't read Font bit stream in %s", dataFileLabel(fileName.data()).c_str());
        if (length && !file.read(reinterpret_cast<char*>(bits), length))
            throw Error::format("Couldn't read Font bit stream in %s", dataFileLabel(fileName.data()).c_str());
    } catch (...) {
        // A throwing constructor runs no destructor, so the arrays are freed here. Any array not
        // yet allocated is still null, and delete[] ignores a null pointer.
        delete[] widths;
        delete[] offsets;
        delete[] bits;
        throw;
    }
}

Font::~Font() {
    delete[] widths;
    delete[] offsets;
    delete[] bits;
}

int Font::charWidth(int code) const {
    if (code < first || code >= first + count) return 0;
    return widths[code - first];
}

int Font::textWidth(const char* text) const {
    int widest = 0, line = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (*p == CarriageReturn || *p == '|') {
            line = 0;
            continue;
        }
        // Each character adds one column of spacing, so "AB" with widths 3 and 4 measures 9,
        // trailing gap included.
        line += charWidth(*p) + 1;
        if (line > widest) widest = line;
    }
    return widest;
}

Point Font::textExtent(const char* text) const {
    int widest = 0, line = 0, h = height;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
        if (*p == CarriageReturn) {
            line = 0;
            // Example: height 8 and two carriage returns give 8 + 9 + 9 = 26.
            h += height + 1;
            continue;
        }
        line += charWidth(*p) + 1;
        if (line > widest) widest = line;
    }
    return Point(widest, clampPen(h));
}

FontSet::FontSet() : FontSet(standardFontNames, StandardFontCount) {}

FontSet::FontSet(const char* const* names, int n) {
    // Clamped to what the uint8_t count can hold. The array has at least one pointer, and all
    // start null.
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    fonts = new Font*[n ? n : 1]();
    try {
        for (int i = 0; i < n; ++i) {
            fonts[i] = new Font(names[i]);
            // count rises only after each load succeeds, so the handler deletes exactly the fonts
            // made so far.
            count = uint8_t(i + 1);
        }
    } catch (...) {
        for (int i = 0; i < count; ++i) delete fonts[i];
        delete[] fonts;
        throw;
    }
}

FontSet::~FontSet() {
    for (int i = 0; i < count; ++i) delete fonts[i];
    delete[] fonts;
}

Font* FontSet::font(int n) const {
    if (count == 0) return nullptr;
    return n >= 0 && n < count ? fonts[n] : fonts[0];
}

Font* getFont(int n) { return fontSet ? fontSet->font(n) : nullptr; }

TextStyle::TextStyle(Viewport* viewport, int fontNumber) : target(viewport), font(getFont(fontNumber)) {}

void TextStyle::drawChar(int code) {
    if (code < 32 || !font) return;
    // Shadow pass: draws the same code in the second colour, one left and one up, with the flag
    // cleared so it runs once. Pen, colour and flag are restored afterwards, so only the final
    // drawGlyph moves the pen. Bold stays set during this pass, so a bold shadow is bold too.
    if (flags & TextShadow) {
        Point saved = pen;
        uint8_t savedColour = colour;
        colour = secondColour;
        flags &= uint8_t(~TextShadow);
        pen = Point(pen.x - 1, pen.y - 1);
        drawChar(code);
        flags |= TextShadow;
        colour = savedColour;
        pen = saved;
    }
    // Draws a copy one column left first, so the main glyph goes over it.
    if (flags & TextBold) {
        Point saved = pen;
        flags &= uint8_t(~TextBold);
        pen.x = clampPen(pen.x - 1);
        drawChar(code);
        flags |= TextBold;
        pen = saved;
    }
    drawGlyph(code);
}

void TextStyle::drawGlyph(int code) {
    int i = font->glyphIndex(code);
    int gw = font->widths[i];
    int x0 = pen.x;
    int next = x0 + gw + 1;
    // The pen advances before any check, so a glyph with no target, or one outside the window,
    // still moves it.
    pen.x = clampPen(next);
    if (!target) return;
    Viewport& v = *target;
    Image* image = v.image;
    if (!image || !image->pixels || v.w <= 0 || v.h <= 0 || v.x < 0 || v.y < 0 ||
        v.x + v.w > image->width || v.y + v.h > image->height)
        return;
    if (next <= 0 || x0 >= v.w) return;

    int fh = font->height;
    int row = pen.y < 0 ? -pen.y : 0;   // rows above the viewport are skipped
    int rowEnd = v.h - pen.y < fh ? v.h - pen.y : fh;
    int colStart = x0 < 0 ? -x0 : 0;
    int colEnd = v.w - x0 < gw ? v.w - x0 : gw;
    bool transparent = flags & TextTransparent;
    for (; row < rowEnd; ++row) {
        // Bits run row by row, most significant first: offset 40, width 5, row 2, column 0 is bit
        // 50, which is byte 6 with mask 0x20.
        uint32_t bit = uint32_t(font->offsets[i]) + uint32_t(row) * gw + colStart;
        uint8_t* out = image->pixels + (v.y + pen.y + row) * image->width + v.x + x0 + colStart;
        for (int col = colStart; col < colEnd; ++col, ++bit, ++out) {
            if (font->bits[bit >> 3] & (0x80 >> (bit & 7)))
                *out = colour;
            else if (!transparent)
                *out = secondColour;
        }
    }
}

void TextStyle::drawRange(const char* from, const char* to, int x) {
    pen.x = clampPen(x);
    if (laidOut_) {
        // In layout mode the span is recorded instead of drawn. pen.x is still set and drawText
        // still moves pen.y, so the breaks match a real draw.
        laidOut_->emplace_back(from, size_t(to - from));
        return;
    }
    for (const char* p = from; p < to; ++p) drawChar(uint8_t(*p));
}

void TextStyle::drawText(const char* text) {
    if (!font || !target || !text) return;
    const int vw = target->w, vh = target->h, fh = font->height;
    // Every line that is not centred starts at the pen's x on entry.
    const int margin = pen.x;
    const bool wrap = flags & TextWordWrap;
    auto adv = [this](uint8_t c) { return font->charWidth(c) + 1; };

    // Counts lines to centre the block vertically, estimating wraps from spaces. recorded holds
    // the width up to the last space, so the carried word keeps its width. Three lines of an
    // 8-high font in a 50-high viewport give block 26 and pen.y 12.
    if (flags & TextCentreBlock) {
        int lines = 1, e = 0, recorded = 0;
        for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
            uint8_t c = *p;
            if (c == CarriageReturn) {
                ++lines;
                e = recorded = 0;
            } else if (c >= 32 && wrap) {
                e += adv(c);
                if (c == ' ') {
                    recorded = e;
                } else if (e > vw) {
                    ++lines;
                    e -= recorded;
                    recorded = 0;
                }
            }
        }
        int block = lines * (fh + 1) - 1;
        if (block > vh) block = vh;
        pen.y = clampPen((vh - block) / 2);
    }

    const char* start = text;
    const char* breakAt = text;
    // e is the line's width so far. h is its width before the last space, used when breaking
    // there. g is its width after that space, and is subtracted from e when the rest moves to the
    // next line.
    int e = 0, h = 0, g = 0;
    bool centring = flags & TextCentreLines;
    bool endedByReturn = false;
    const char* p = text;
    for (; *p; ++p) {
        uint8_t c = uint8_t(*p);
        bool newLine = false;
        if (c == CarriageReturn) {
            endedByReturn = true;
            // Centred lines start at (vw - width) / 2, so a width of 60 in a viewport 100 wide
            // starts at 20.
            drawRange(start, p, centring ? (vw - e) / 2 : margin);
            e = h = g = 0;
            start = breakAt = p + 1;
            centring = flags & TextCentreLines;
            newLine = true;
        } else if (c == CentringOff) {
            centring = false;
        } else if (c < 32) {
            continue;
        } else {
            endedByReturn = false;
            if (!wrap) {
                e += adv(c);
            } else if (c == ' ') {
                breakAt = p;
                h = e;
                e += adv(c);
                g = e;
            } else {
                e += adv(c);
                if (e > vw) {
                    // Draws up to the last space, then skips spaces so the next line starts on a
                    // word.
                    drawRange(start, breakAt, centring ? (vw - h) / 2 : margin);
                    e -= g;
                    h = g = 0;
                    while (*breakAt == ' ') ++breakAt;
                    start = breakAt;
                    newLine = true;
                }
            }
        }
        if (newLine) {
            pen.y = clampPen(pen.y + fh + 1);
            // Once pen.y reaches vh - fh the walk stops, and the text from start onward is then
            // drawn as one range at that pen.y.
            if (pen.y >= vh - fh) {
                ++p;
                break;
            }
        }
    }
    // The rest: the last line, or everything left when the bottom stopped the walk.
    if (e != 0) drawRange(start, start + strlen(start), centring ? (vw - e) / 2 : margin);
    // After a closing carriage return the pen goes back to the margin; otherwise it stays after
    // the last glyph.
    if (endedByReturn) pen.x = clampPen(margin);
}

std::vector<std::string_view> TextStyle::layOut(const char* text) {
    std::vector<std::string_view> lines;
    const Point start = pen;
    // The views point into text, so they stay valid only as long as text does.
    laidOut_ = &lines;
    drawText(text);
    laidOut_ = nullptr;
    // Restored because drawText moves the pen.
    pen = start;
    return lines;
}

void TextStyle::print(const char* format, ...) {
    CharBuffer buffer(PrintBufferSize);
    va_list args;
    va_start(args, format);
    vsnprintf(buffer.data(), PrintBufferSize, format, args);
    va_end(args);
    drawText(buffer.data());
}
