// Shapes with soft edges: each pixel is covered by a share of the shape; a partly covered pixel
// takes the entry between the brush's colour and the colour already there (the known
// background) that is nearest to their mix, chosen from the ramps of both.
#pragma once
#include <functional>
#include <vector>

#include "tools/kit/art/painter/canvas.h"

namespace kit::painter {

struct Pt {
    double x = 0, y = 0;
};
using Ring = std::vector<Pt>;

// How much of a pixel (its square from x, y to x + 1, y + 1) a shape covers: 0 to 1.
using Coverage = std::function<double(int x, int y)>;

// Paints the covered pixels of the box with the brush, blending the edges with what is there.
void paint(Canvas& c, Box box, const Coverage& cover, const Brush& brush);
// The entry that shows a share (0 to 1) of the brush's entry over the background's.
uint8_t blend(const Palette& p, uint8_t background, uint8_t ink, double share);

// Polygons: every ring of the shape together, even-odd (a ring inside another is a hole).
void fill(Canvas& c, const std::vector<Ring>& rings, const Brush& brush);
void fill(Canvas& c, const Ring& ring, const Brush& brush);
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Brush& brush);
// A line of a width through the points, with round ends and joins; closed joins the last
// point to the first.
void stroke(Canvas& c, const Ring& points, double width, const Brush& brush, bool closed = false);
// Parallel lines across the shape at an angle (radians, 0 = horizontal), spacing apart and
// width wide: the engraver's shading of a coast, a slope or a field.
void hatch(Canvas& c, const std::vector<Ring>& rings, double angle, double spacing, double width, const Brush& brush);
// Hachures along a ridge: short strokes down both slopes, square to the ridge, spacing apart,
// length long at the ridge's middle and shorter toward its ends; the slope away from the light
// (the right-hand side, walking the ridge) takes the shade brush. The engraved map's mountains.
void hachures(Canvas& c, const Ring& ridge, double spacing, double length, double width, const Brush& lit,
              const Brush& shade);
// A disc whose edge fades over feather pixels, for smoke and clouds painted in layers.
void softDisc(Canvas& c, double cx, double cy, double r, double feather, const Brush& brush);

// The coverage of rings (even-odd), four rows a pixel and exact across; the box that holds it.
struct PolygonCoverage {
    Box box;
    std::vector<float> share;   // box.w * box.h
    double at(int x, int y) const;
};
PolygonCoverage coverageOf(const std::vector<Ring>& rings, int canvasW, int canvasH);

// Points of a smooth curve through the points (Catmull-Rom), steps a segment.
Ring smooth(const Ring& points, int steps, bool closed = false);
Ring transformed(const Ring& r, double scale, Pt at, bool mirror = false);

} // namespace kit::painter
