#include <cmath>
#include <vector>

#include "data/art/battle.h"
#include "framework/core/error.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

namespace {

// The campaign's plate cut down to a small button: ink rim, raised parchment face. A lit
// button is sunk (the bevel turned round) on a gold face.
void smallPlate(Viewport& v, bool lit) {
    const int w = v.w, h = v.h;
    v.fillRect(0, 0, w, h, Deep);
    parchment(v, 2, 2, w - 4, h - 4, lit ? Gold : Parchment, lit ? Gold : 28);
    v.rectangle(0, 0, w, h, Ink);
    if (lit)
        v.bevel(1, 1, w - 2, h - 2, PanelDark, Cream);
    else
        v.bevel(1, 1, w - 2, h - 2, Cream, PanelDark);
}

// A quarter-circle arrow round the button's middle, its head on the side it turns to.
void turnArrow(Viewport& v, bool left) {
    const double cx = v.w / 2.0, cy = v.h / 2.0 + 3, r = 8;
    std::vector<Vertex> arc;
    for (int i = 0; i <= 12; ++i) {
        const double a = M_PI * (1.15 + 0.7 * i / 12.0);
        arc.push_back({cx + r * std::cos(a) * 1.4, cy + r * std::sin(a)});
    }
    for (size_t i = 1; i < arc.size(); ++i) thickLine(v, arc[i - 1], arc[i], 2.2, Ink);
    const Vertex tip = left ? arc.front() : arc.back();
    const double dx = left ? -1 : 1;
    fillPolygon(v, {{tip.x + dx * 4, tip.y + 2}, {tip.x - dx * 3, tip.y - 3}, {tip.x - dx * 1, tip.y + 5}}, Ink);
}

// A glass with a plus (nearer) or a minus (farther).
void magnifier(Viewport& v, bool plus) {
    const double cx = v.w / 2.0 - 3, cy = v.h / 2.0 - 1;
    thickLine(v, {cx + 4, cy + 4}, {cx + 10, cy + 9}, 3, DarkBrown);
    disc(v, cx, cy, 7, Ink);
    disc(v, cx, cy, 5.5, Cream);
    v.hline(int(cx) - 3, int(cy), 7, Ink);
    if (plus) v.vline(int(cx), int(cy) - 3, 7, Ink);
}

// The zoom steps' marks: the present view a ring with a centre; the steps a figure the
// bigger the nearer.
void zoomMark(Viewport& v, int step) {
    const int cx = v.w / 2, cy = v.h / 2;
    if (step < 0) {
        disc(v, cx + 0.5, cy + 0.5, 4.5, Ink);
        disc(v, cx + 0.5, cy + 0.5, 3, Cream);
        v.putPixel(Point(cx, cy), Red);
        return;
    }
    const int r = 1 + (4 - step);  // nearest (0) largest
    diamond(v, cx, cy, r, step == 0 ? Red : Ink);
}

} // namespace

void paintCameraSprite(Image& image, int number) {
    Viewport v(&image, Box());
    using namespace battlesprite;
    switch (number) {
    case TurnLeft:
    case TurnRight:
        smallPlate(v, false);
        turnArrow(v, number == TurnLeft);
        return;
    case ZoomIn:
    case ZoomOut:
        smallPlate(v, false);
        magnifier(v, number == ZoomIn);
        return;
    default: break;
    }
    if (number < ZoomLevel || number > ZoomLevel + 10) throw Error::format("art\\battle: %d is no camera button", number);
    // 22 the present view; then pairs, plain and current, from farthest (4) to nearest (0).
    const int i = number - ZoomLevel;
    const bool current = i > 0 && i % 2 == 0;
    smallPlate(v, current);
    zoomMark(v, i == 0 ? -1 : 4 - (i - 1) / 2);
}

} // namespace kit::art
