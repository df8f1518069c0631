// The grounds everything stands on: parchment, the button plate, the picture frames, the wood
// of the screens' surrounds and the plain text strips.
#pragma once
#include <cstdint>

#include "framework/graphics/viewport.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

// A parchment ground with a faint regular grain.
void parchment(Viewport& v, int x, int y, int w, int h, uint8_t ground = Parchment, uint8_t grain = 28);
// The common button plate: a dark frame, a raised parchment face and an engraved inner rule
// with corner diamonds.
void plate(Viewport& v, int x, int y, int w, int h, uint8_t face = Parchment);
// A gold band between two ink lines round a picture.
void frameBand(Viewport& all, int x, int y, int w, int h);
// The wood of the surrounds: a dark ground with grain lines.
void wood(Viewport& v, int x, int y, int w, int h);
// The status strip at (10, 1) 497 x 8 and the strip of the version line: one plain colour, so
// that the screen's status colour (the pixel at 10, 1) is the ground of the text.
void strip(Viewport& all, int y);

} // namespace kit::art
