// The three kinds of button the game's sprites are drawn as, each filling the viewport v of
// the image.
#pragma once

#include "framework/graphics/image.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/art/primitives/icons.h"

namespace kit::art {

// A large picture button: the plate, an icon in an oval vignette, the label below.
void pictureButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale = 1.0,
                   int labelRoom = 24);
// A flat wide button of the side panels (122 x 53 and the like): plate, icon at the left,
// label at the right.
void panelButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale = 0.7);
// A small square icon button of the order menu and the like (57 x 53).
void iconButton(Image& image, Viewport& v, const char* caption, const Icon& icon, double scale = 0.6);

} // namespace kit::art
