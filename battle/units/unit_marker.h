// The mark that stands for a figure or a gun when the view is too far out for sprites: a few
// pixels in the side's colours, shaped by the arm.
#pragma once
#include <cstdint>

#include "battle/view/draw_list.h"

class UnitMarker : public Drawable {
public:
    static constexpr uint8_t Side1Colour = 63, Side2Colour = 245;
    static constexpr uint8_t HeadColour = 51, FaceColour = 43, HorseColour = 35, GunColour = 39;

    // Painted with its foot at the point (it has no hot spot), clipped to the target.
    void paint(Viewport& target, int x, int y) const override;

    uint8_t size = 0;   // pixels: 4 at zoom 3, 2 at zoom 4
    uint8_t side = 1;
    uint8_t arm = 0;    // infantry, cavalry, artillery
};
