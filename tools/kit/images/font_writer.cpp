#include "tools/kit/images/font_writer.h"

#include "framework/files/byte_order.h"
#include "tools/kit/images/lbm_writer.h"

namespace kit {

FontGlyph glyphFromRows(const std::vector<std::string>& rows) {
    FontGlyph g;
    g.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string& row : rows)
        for (int x = 0; x < g.width; ++x) {
            char c = x < int(row.size()) ? row[x] : '.';
            g.pixels.push_back(c != '.' && c != ' ' ? 1 : 0);
        }
    return g;
}

uint32_t fontBits(const FontSource& font) {
    uint32_t bits = 0;
    for (const FontGlyph& g : font.glyphs) bits += uint32_t(g.width) * uint32_t(font.height);
    return bits;
}

std::string fontProblem(const FontSource& font) {
    if (font.height < 1 || font.height > 255) return "height must be 1 to 255";
    if (font.glyphs.empty()) return "a font needs at least one glyph";
    if (font.first < 0 || font.first + font.glyphs.size() > 65536) return "codes beyond 16 bits";
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const FontGlyph& g = font.glyphs[i];
        if (g.width < 0 || g.width > 255) return "glyph " + std::to_string(i) + ": width must be 0 to 255";
        if (g.pixels.size() != size_t(g.width) * font.height)
            return "glyph " + std::to_string(i) + ": pixel count differs from width x height";
    }
    if (fontBits(font) > 65535)
        return "glyphs hold " + std::to_string(fontBits(font)) + " bits; 16-bit offsets allow 65535";
    return {};
}

std::vector<uint8_t> writeFont(const FontSource& font) {
    uint32_t bits = fontBits(font);
    uint16_t length = uint16_t((bits + 7) / 8);
    std::vector<uint8_t> out(7);
    out[0] = uint8_t(font.height);
    bytes::putLe16(out.data() + 1, uint16_t(font.first));
    bytes::putLe16(out.data() + 3, uint16_t(font.glyphs.size()));
    bytes::putLe16(out.data() + 5, length);
    for (const FontGlyph& g : font.glyphs) out.push_back(uint8_t(g.width));
    size_t stream = out.size();
    out.resize(stream + length, 0);
    uint32_t bit = 0;
    for (const FontGlyph& g : font.glyphs)
        for (uint8_t p : g.pixels) {
            if (p) out[stream + (bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
            ++bit;
        }
    return out;
}

bool saveFont(const std::string& path, const FontSource& font) {
    if (!fontProblem(font).empty()) return false;
    return saveFile(path, writeFont(font));
}

} // namespace kit
