// ".FNT" bitmap fonts: a 7-byte header (height, first code, count, bit-stream length), one
// width byte per character, then every glyph as width x height bits, row by row, most
// significant bit first, packed without gaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct FontGlyph {
    int width = 0;
    std::vector<uint8_t> pixels;   // width x height, row by row; non-zero is ink
};

struct FontSource {
    int height = 0;
    int first = 32;
    std::vector<FontGlyph> glyphs;   // codes first, first + 1, ...
};

// A glyph from rows of text: '#' (or any character but '.' and ' ') is ink.
FontGlyph glyphFromRows(const std::vector<std::string>& rows);

// Glyph bits in the whole font: the game's glyph offsets are 16-bit, so at most 65535.
uint32_t fontBits(const FontSource& font);
// Empty when the game can read the font; otherwise what is wrong.
std::string fontProblem(const FontSource& font);

// The file as bytes; the source must be free of problems.
std::vector<uint8_t> writeFont(const FontSource& font);
bool saveFont(const std::string& path, const FontSource& font);

} // namespace kit
