#include "tools/scenario/field_picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "platform/headless/png_writer.h"

namespace kit {

namespace {

// The ground kinds 64-79, by what they look like from above.
constexpr Rgb kindColours[16] = {
    {176, 156, 116}, {38, 88, 40},   {62, 116, 52},   {48, 78, 34},   {78, 104, 48},  {124, 160, 84},
    {196, 176, 96},  {172, 128, 72}, {150, 162, 100}, {112, 150, 72}, {96, 138, 76},  {70, 112, 176},
    {92, 124, 112},  {132, 136, 104}, {164, 122, 82}, {142, 112, 92},
};
constexpr Rgb water = {52, 96, 178};
constexpr Rgb roadColour = {120, 78, 40};
constexpr Rgb secondRoadColour = {70, 70, 70};
// Walls and fences in amber: white marks the Confederate units over them.
constexpr Rgb thirdColour = {240, 170, 60};
constexpr Rgb objectColour = {200, 20, 20};

uint8_t scaled(int c, int factor) { return uint8_t(std::min(255, std::max(0, c * factor / 256))); }

// 5 x 7 letters, a row a string.
struct Glyph {
    char c;
    const char* rows[7];
};
constexpr Glyph glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
};

const Glyph* glyphOf(char c) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : glyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Heights as relief: light from the north-west, higher ground a little brighter.
int shadeAt(const Terrain& terrain, int32_t x, int32_t z, int32_t step) {
    const int32_t here = terrain.groundHeight(0, x, z);
    const int32_t northWest = terrain.groundHeight(0, x - step, z - step);
    return std::min(360, std::max(120, 208 + here / 24 + (here - northWest) * 3)) / 12 * 12;
}

void drawLinear(FieldPicture& p, int px, int py, int cellPixels, uint8_t code, Rgb colour) {
    const uint8_t mask = tile::maskOf(code);
    const int c = cellPixels / 2;
    p.set(px + c, py + c, colour);
    for (int i = 0; i < cellPixels; ++i) {
        if ((mask & tile::East) && i > c) p.set(px + i, py + c, colour);
        if ((mask & tile::West) && i < c) p.set(px + i, py + c, colour);
        if ((mask & tile::North) && i < c) p.set(px + c, py + i, colour);
        if ((mask & tile::South) && i > c) p.set(px + c, py + i, colour);
    }
}

} // namespace

FieldPicture::FieldPicture(int w, int h, Rgb fill) : width(w), height(h), rgb(size_t(w) * h * 3) {
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        rgb[i * 3] = fill.r;
        rgb[i * 3 + 1] = fill.g;
        rgb[i * 3 + 2] = fill.b;
    }
}

void FieldPicture::set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* q = &rgb[(size_t(y) * width + x) * 3];
    q[0] = c.r;
    q[1] = c.g;
    q[2] = c.b;
}

void FieldPicture::box(int x, int y, int w, int h, Rgb c) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) set(x + i, y + j, c);
}

void FieldPicture::line(int x0, int y0, int x1, int y1, Rgb c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

int FieldPicture::textWidth(const std::string& s, int scale) { return int(s.size()) * 6 * scale; }

int FieldPicture::text(int x, int y, const std::string& s, Rgb c, int scale) {
    int at = x;
    for (char ch : s) {
        if (const Glyph* g = glyphOf(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row][col] == '#') box(at + col * scale, y + row * scale, scale, scale, c);
        at += 6 * scale;
    }
    return at - x;
}

void FieldPicture::label(int x, int y, const std::string& s, Rgb c) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) text(x + dx, y + dy, s, {20, 20, 20});
    text(x, y, s, c);
}

bool FieldPicture::write(const std::string& path) const { return platform::writePng(path.c_str(), width, height, rgb.data()); }

void drawField(FieldPicture& p, int left, int top, int cellPixels, const Terrain& terrain, const SceneryGrid& objects,
               bool strongRelief) {
    const int pixels = Terrain::FinestCells * cellPixels;
    const int32_t cell = Terrain::FinestCellSize;
    int lowest = 255, highest = 0;
    for (uint8_t h : terrain.finest().heights()) {
        lowest = std::min<int>(lowest, h);
        highest = std::max<int>(highest, h);
    }
    const int range = std::max(1, highest - lowest) * 8;
    for (int py = 0; py < pixels; ++py)
        for (int px = 0; px < pixels; ++px) {
            const int32_t x = -Terrain::HalfMap + px * cell / cellPixels + cell / cellPixels / 2;
            const int32_t z = -Terrain::HalfMap + py * cell / cellPixels + cell / cellPixels / 2;
            const uint8_t code = terrain.tileAt(px / cellPixels, py / cellPixels);
            const Rgb base = tile::isWater(code) ? water : tile::isGroundKind(code) ? kindColours[code - 64] : kindColours[69 - 64];
            int shade = 256;
            if (!tile::holdsWater(code)) {
                if (strongRelief) {
                    const int32_t here = terrain.groundHeight(0, x, z);
                    const int32_t northWest = terrain.groundHeight(0, x - cell / 2, z - cell / 2);
                    shade = std::min(360, std::max(110, 170 + (here - lowest * 8) * 130 / range + (here - northWest) * 10)) / 8 * 8;
                } else {
                    shade = shadeAt(terrain, x, z, cell / cellPixels);
                }
            }
            p.set(left + px, top + py, {scaled(base.r, shade), scaled(base.g, shade), scaled(base.b, shade)});
        }
    for (int cz = 0; cz < Terrain::FinestCells; ++cz)
        for (int cx = 0; cx < Terrain::FinestCells; ++cx) {
            const uint8_t code = terrain.tileAt(cx, cz);
            const int px = left + cx * cellPixels, py = top + cz * cellPixels;
            if (code >= tile::Road && code < tile::SecondRoad) drawLinear(p, px, py, cellPixels, code, roadColour);
            else if (tile::isRoad(code)) drawLinear(p, px, py, cellPixels, code, secondRoadColour);
            else if (tile::isThirdLinear(code)) drawLinear(p, px, py, cellPixels, code, thirdColour);
        }
    SceneryIterator it(objects);
    while (const GridObject* o = it.next()) {
        const int px = left + (o->x + Terrain::HalfMap) * cellPixels / cell, py = top + (o->z + Terrain::HalfMap) * cellPixels / cell;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) p.set(px + i, py + j, objectColour);
    }
}

} // namespace kit
