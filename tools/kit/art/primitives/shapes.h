// Shapes drawn on a viewport in real coordinates, as an engraver would cut them: polygons,
// discs, thick lines, stars, diamonds and hatching.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/graphics/viewport.h"

namespace kit::art {

struct Vertex {
    double x, y;
};

// Filled by rows sampled at pixel centres, so that shared edges meet without gaps.
void fillPolygon(Viewport& v, const std::vector<Vertex>& pts, uint8_t colour);
void disc(Viewport& v, double cx, double cy, double r, uint8_t colour);
void thickLine(Viewport& v, Vertex a, Vertex b, double width, uint8_t colour);
void line(Viewport& v, int x0, int y0, int x1, int y1, uint8_t c);
// The ten corners of a five-pointed star, the first pointing up (turned by turn radians).
std::vector<Vertex> starPoints(double cx, double cy, double r, double inner = 0.42, double turn = 0);
void star(Viewport& v, double cx, double cy, double r, uint8_t colour);
void diamond(Viewport& v, int cx, int cy, int r, uint8_t colour);
// Engraver's shading: every step-th row of a box in the ink colour, only over pixels that
// already hold the colour over, so shapes keep their outline.
void hatch(Viewport& v, int x, int y, int w, int h, uint8_t over, uint8_t ink, int step = 3, int phase = 0);

} // namespace kit::art
