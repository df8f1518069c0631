// The encyclopedia's binding: tooled leather round the pages, aged paper where the text goes,
// gilt frames round the pictures, and the walnut rail of the controls along the bottom with a
// brass-lipped well for each. Shared by the backgrounds, the vignettes and the maps.
#pragma once
#include <cstdint>
#include <string>

#include "tools/kit/art/encyclopedia/encyclopedia_art.h"
#include "tools/kit/art/painter/canvas.h"
#include "tools/kit/art/painter/dither.h"

namespace kit::encyclopedia_art {

using painter::Canvas;
using painter::IndexSet;
using painter::Rgb;

constexpr uint8_t Ink = 240, Umber = 241, Cream = 31, Sepia = 24;

// Every picture ramp (112-239), for paintings.
const IndexSet& pictureRamps();
// The surround's entries: the leather, the wood and the brass.
const IndexSet& leatherColours();
// The paper's: the parchment ramp and the pale tans of the screens.
const IndexSet& paperColours();

enum class Leather { Wine, Green, Brown };
// Leather with its grain, darker toward the edges of the box; tooled with a gilt fillet when
// fillet is above 0 (pixels inside the box's edge).
void leather(Canvas& c, Box box, Leather hue, unsigned seed, int fillet = 0);
// Paper: even where the text lies, browning toward the edges, with a few faint foxing spots
// outside the text boxes given.
// rim: how far in from the edge the paper darkens, in pixels (0: a share of its size).
void paper(Canvas& c, Box box, unsigned seed, double age = 1.0, int rim = 0);
// A shadow cast on what lies round a box (down and to the right).
void dropShadow(Canvas& c, Box box, int depth);

// A gilt frame whose outer edge is the box: an ink line on the edge, gilt moulding lit from the
// upper left, and an ink line inside. width counts all of it.
void giltFrame(Canvas& c, Frame outer, int width = 5);
// The same round a box, outside it.
void giltFrameAround(Canvas& c, Frame inner, int width = 6);
// A thin gilt rule with a lozenge at its middle.
void giltRule(Canvas& c, int x, int y, int w);
// A gilt corner flourish, its point at (x, y), opening toward (dx, dy) (each 1 or -1).
void giltCorner(Canvas& c, int x, int y, int dx, int dy, int size = 18);

// The walnut rail of the controls (y 400 to the bottom) with a well round each control shown:
// bit i of shown for control i (Exit, Contents, Back, Up, Next, Previous). The wells of the
// other controls are capped with a brass rosette. Labels under the wells name the controls.
void controlRail(Image& image, Canvas& c, unsigned shown);
// The control icons drawn into their wells, as the game shows them on a fresh page.
void drawControlIcons(Image& image, const Palette& palette, unsigned shown);

// Lettering centred in a box, in ink with an optional shadow (-1 for none).
void letter(Image& image, Box box, int font, uint8_t colour, const std::string& text, int shadow = -1);

} // namespace kit::encyclopedia_art
