// The drawing primitives are operations of Viewport (declared in viewport.h, made in
// draw.cpp): lines, fills, frames, pixels, tiling, the disabled-look stipple and remaps.
#pragma once
#include "framework/graphics/viewport.h"
