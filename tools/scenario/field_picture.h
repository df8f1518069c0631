// Pictures of battlefields from above, for looking at what was made: heights as relief lit
// from the north-west, tiles by family and kind, field objects, and over them marks and labels
// in a small lettering of our own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SceneryGrid;
class Terrain;

namespace kit {

struct Rgb {
    uint8_t r, g, b;
};

struct FieldPicture {
    int width, height;
    std::vector<uint8_t> rgb;

    FieldPicture(int w, int h, Rgb fill);
    void set(int x, int y, Rgb c);
    void box(int x, int y, int w, int h, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);
    // Capitals, digits and a few signs, 5 x 7 at the scale; returns the width drawn.
    int text(int x, int y, const std::string& s, Rgb c, int scale = 1);
    // The same with a dark outline, legible over any ground.
    void label(int x, int y, const std::string& s, Rgb c);
    static int textWidth(const std::string& s, int scale = 1);
    bool write(const std::string& path) const;
};

// Draws the field's level 0 at the given pixels a cell, its top-left corner at (left, top).
// With strongRelief the heights are tinted from the field's lowest to its highest and the
// slopes shaded harder, for fields of little relief.
void drawField(FieldPicture& p, int left, int top, int cellPixels, const Terrain& terrain, const SceneryGrid& objects,
               bool strongRelief = false);

} // namespace kit
