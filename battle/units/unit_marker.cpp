#include "battle/units/unit_marker.h"

#include "framework/graphics/viewport.h"

void UnitMarker::paint(Viewport& target, int x, int y) const {
    // Every pixel goes through the viewport's clipping: marks near the window's near corners
    // project outside the view.
    const int s = size;
    const int top = y - s;
    const uint8_t colour = side == 2 ? Side2Colour : Side1Colour;
    if (s <= 0) return;
    if (s == 1) {
        target.putPixel(Point(x, top), colour);
        return;
    }
    switch (arm) {
    case 1:
        target.putPixel(Point(x, top), colour);
        target.vline(x, top + 1, s - 1, HorseColour);
        break;
    case 2:
        target.fillRect(x, top, s, s, GunColour);
        target.putPixel(Point(x + s / 2, top + s / 2), colour);
        break;
    default: {
        target.putPixel(Point(x, top), HeadColour);
        int row = top + 1;
        if (s > 2) target.putPixel(Point(x, row++), FaceColour);
        target.vline(x, row, top + s - row, colour);
        break;
    }
    }
}
