// What a picture's colours are: how many entries it uses, in which ranges, and which pixels
// fall outside the entries a screen allows it. The data kit reports it for every picture it
// paints, and the tests hold the pictures to it.
#pragma once
#include <array>
#include <string>

#include "framework/graphics/image.h"
#include "tools/kit/art/painter/palette.h"

namespace kit::painter {

struct ColourUse {
    std::array<long, 256> count{};   // pixels of each entry
    int distinct() const;
    int distinctIn(const IndexSet& set) const;
    long pixelsOutside(const IndexSet& set) const;
};

// The colours of a box of the image (all of it when box.w is 0).
ColourUse colourUse(const Image& image, Box box = Box());
// "N colours, M of them in the picture ramps" for a person to read.
std::string describe(const ColourUse& use);

} // namespace kit::painter
