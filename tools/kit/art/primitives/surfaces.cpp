#include "tools/kit/art/primitives/surfaces.h"

#include <cmath>

#include "tools/kit/art/primitives/shapes.h"

namespace kit::art {

void parchment(Viewport& v, int x, int y, int w, int h, uint8_t ground, uint8_t grain) {
    v.fillRect(x, y, w, h, ground);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x + (yy * 7) % 5; xx < x + w; xx += 5)
            if (((xx * 31 + yy * 17) % 23) == 0) v.putPixel(Point(xx, yy), grain);
}

void plate(Viewport& v, int x, int y, int w, int h, uint8_t face) {
    v.fillRect(x, y, w, h, Deep);
    parchment(v, x + 2, y + 2, w - 4, h - 4, face, face == Parchment ? 28 : face);
    v.rectangle(x, y, w, h, Ink);
    v.bevel(x + 1, y + 1, w - 2, h - 2, Cream, PanelDark);
    v.bevel(x + 2, y + 2, w - 4, h - 4, BevelLight, Tan);
    v.rectangle(x + 5, y + 5, w - 10, h - 10, BevelDark);
    for (int cx : {x + 5, x + w - 6})
        for (int cy : {y + 5, y + h - 6}) {
            diamond(v, cx, cy, 3, BevelDark);
            v.putPixel(Point(cx, cy), Cream);
        }
}

void frameBand(Viewport& all, int x, int y, int w, int h) {
    all.rectangle(x, y, w, h, Ink);
    all.rectangle(x + 1, y + 1, w - 2, h - 2, Gold);
    all.rectangle(x + 2, y + 2, w - 4, h - 4, Ink);
}

void wood(Viewport& v, int x, int y, int w, int h) {
    v.fillRect(x, y, w, h, DarkBrown);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            double g = std::sin(yy * 0.9 + std::sin(xx * 0.05 + yy * 0.02) * 3);
            if (g > 0.85) v.putPixel(Point(xx, yy), Deep);
            else if (g < -0.92) v.putPixel(Point(xx, yy), 250);
        }
}

void strip(Viewport& all, int y) {
    all.fillRect(6, y - 1, 505, 10, Ink);
    all.fillRect(7, y, 503, 8, BevelLight);
}

} // namespace kit::art
