// Lettering with the game's fonts (the global font set of the data tree), centred in a box.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

namespace kit::art {

// The text centred in the box of the image, transparent, with extra style flags and a shadow
// colour when shadow is 0 or more.
void text(Image& image, Box box, int font, uint8_t colour, const char* s, uint8_t flags = 0, int shadow = -1);
int textWidth(int font, const char* s);
// The largest of the fonts (in the order given) in which the text fits the width.
int fittingFont(std::initializer_list<int> fonts, const char* s, int width);
// The first font that sets the text in the box, broken at spaces.
int fittingWrappedFont(std::initializer_list<int> fonts, const char* s, int width, int height);

} // namespace kit::art
