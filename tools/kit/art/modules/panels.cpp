#include <cmath>
#include <utility>
#include <vector>

#include "data/art/game.h"
#include "framework/core/error.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/icons.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

namespace {

// The clock's face, with the sky of the hour seen through an arched window above the centre:
// the game draws the sky sprites with their hot spot at (65, 60) of the face.
constexpr int ClockX = 65, ClockY = 63, DialR = 42;
constexpr int SkyAnchorX = 65, SkyAnchorY = 60;

// Inside the arch of a window w x h.
bool insideArch(int x, int y, int w, int h) {
    double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h) / double(h);
    return dx * dx + dy * dy <= 1.0;
}

void clockFace(const Canvas& c) {
    const ListedSprite* sky = findListed(c.list, gamesprite::ClockSky);
    if (!sky) throw Error::format("art\\game: the clock's face needs the sky's place in the list");
    const int skyW = sky->width, skyH = sky->height;
    Viewport& v = c.v;
    plate(v, 0, 0, v.w, v.h);
    // A dark recess with the brass bezel and the cream dial in it.
    v.fillRect(17, 6, 96, 96, Deep);
    v.rectangle(17, 6, 96, 96, Ink);
    disc(v, ClockX, ClockY, DialR + 1, Ink);
    disc(v, ClockX, ClockY, DialR, Gold);
    hatch(v, 0, 0, v.w, v.h, Gold, 173, 3);
    disc(v, ClockX, ClockY, DialR - 4, Ink);
    disc(v, ClockX, ClockY, DialR - 5, Cream);
    // Corner rosettes of the recess.
    for (int px : {22, 107})
        for (int py : {11, 96}) diamond(v, px, py, 3, Gold);
    // Twelve hour marks, every one bold and the quarters longer, in the ring between the
    // minute dots and the sky window; a dot for every minute.
    for (int hr = 0; hr < 12; ++hr) {
        double t = hr * M_PI / 6;
        double r0 = hr % 3 ? DialR - 12 : DialR - 15, r1 = DialR - 6;
        Vertex a = {ClockX + 0.5 + r0 * std::sin(t), ClockY + 0.5 - r0 * std::cos(t)}, b = {ClockX + 0.5 + r1 * std::sin(t), ClockY + 0.5 - r1 * std::cos(t)};
        thickLine(v, a, b, hr % 3 ? 2.0 : 3.0, Ink);
    }
    for (int m = 0; m < 60; ++m) {
        if (m % 5 == 0) continue;
        double t = m * M_PI / 30;
        v.putPixel(Point(int(ClockX + 0.5 + (DialR - 7) * std::sin(t)), int(ClockY + 0.5 - (DialR - 7) * std::cos(t))), BevelDark);
    }
    // The sky window above the centre, inside the hour marks, framed; the sky sprites fill it.
    for (int y = -2; y <= skyH; ++y)
        for (int x = -2; x <= skyW + 1; ++x) {
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    if (x + dx >= 0 && x + dx < skyW && y + dy >= 0 && y + dy < skyH && insideArch(x + dx, y + dy, skyW, skyH)) near = true;
            if (near) v.putPixel(Point(SkyAnchorX - sky->hotSpotX + x, SkyAnchorY - sky->hotSpotY + y), y >= skyH ? Gold : Ink);
        }
    // The date plate below the centre, (43, 66) 45 x 6 with a margin: white, framed in near
    // black and a line of brass, so the date reads wherever the hands lie.
    v.fillRect(40, 64, 51, 11, Gold);
    v.fillRect(41, 65, 49, 9, Ink);
    v.fillRect(42, 66, 47, 7, White);
    diamond(v, ClockX, ClockY + 30, 2, Red);
    // The hands' pivot above it: a brass boss the hands turn on.
    disc(v, ClockX + 0.5, ClockY + 0.5, 2.6, Ink);
    disc(v, ClockX + 0.5, ClockY + 0.5, 1.6, Gold);
}

struct Sky {
    std::vector<uint8_t> bands;   // colours from the top of the window down
    int body;                     // 0 sun high, 1 sun low at the right, 2 moon and stars, 3 sun low at the left
};
const Sky skies[4] = {{{62, 62, 63, 63, 63, 110, 111, 111}, 0},    // day
                      {{98, 99, 101, 102, 43, 23, 56, 23}, 1},     // evening
                      {{96, 96, 96, 97, 97, 98, 98, 99}, 2},       // night
                      {{99, 102, 104, 62, 110, 43, 47, 31}, 3}};   // dawn

void clockSky(const Canvas& c) {
    const Sky& sky = skies[c.sprite.index];
    Viewport& v = c.v;
    const int w = v.w, h = v.h;
    for (int y = 0; y < h; ++y) {
        size_t band = size_t(y) * sky.bands.size() / h;
        v.hline(0, y, w, sky.bands[band]);
        // Dither the band edges a little, as an engraver would blend them.
        if (band + 1 < sky.bands.size() && (size_t(y + 1) * sky.bands.size() / h) != band)
            for (int x = y % 2; x < w; x += 2) v.putPixel(Point(x, y), sky.bands[band + 1]);
    }
    // Placed in fractions of the window, so it may be sized to sit inside the hour marks.
    const double fx = w / 49.0, fy = h / 19.0;
    if (sky.body == 0) {
        disc(v, 30 * fx, 8 * fy, 3.5, Gold);
        disc(v, 30 * fx, 8 * fy, 2.6, 47);
        for (int i = 0; i < 3; ++i) disc(v, (9 + i * 4) * fx, (13 - (i % 2) * 2) * fy, 2.2, White);
    } else if (sky.body == 1 || sky.body == 3) {
        double x = (sky.body == 1 ? 34 : 14) * fx;
        disc(v, x, 15 * fy, 4, sky.body == 1 ? BrightRed : 23);
        disc(v, x, 15 * fy, 2.7, sky.body == 1 ? 23 : Gold);
    } else {
        disc(v, 31 * fx, 8 * fy, 3.4, Cream);
        disc(v, 33 * fx, 6 * fy, 3, 97);
        for (auto [x, y] : {std::pair{8, 11}, {14, 7}, {21, 4}, {40, 12}, {12, 14}, {25, 10}, {37, 5}})
            v.putPixel(Point(int(x * fx), int(y * fy)), White);
    }
    // Hills along the bottom of the window.
    for (int x = 0; x < w; ++x) {
        int top = h - 3 - int(std::lround(1.5 + 1.5 * std::sin(x * 0.3) + 0.8 * std::sin(x * 0.8)));
        uint8_t hill = sky.body == 2 ? 64 : sky.body == 0 ? 69 : 66;
        v.vline(x, top, h - top, hill);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!insideArch(x, y, w, h)) v.putPixel(Point(x, y), 0);
}

// The side panels' cloth: a faint diagonal twill with a small diamond every tile.
std::function<void(const Canvas&)> backdrop(uint8_t ground, uint8_t light, uint8_t dark) {
    return [=](const Canvas& c) {
        Viewport& v = c.v;
        v.clear(ground);
        for (int y = 0; y < v.h; ++y)
            for (int x = 0; x < v.w; ++x)
                if (((x + y) % 4) == 0) v.putPixel(Point(x, y), light);
                else if (((x - y + 32) % 8) == 0 && (y % 2) == 0) v.putPixel(Point(x, y), dark);
        diamond(v, 16, 16, 2, dark);
        v.putPixel(Point(16, 16), light);
    };
}

// A medallion with crossed sabres in a laurel wreath: the same for both sides.
void emblem(const Canvas& c) {
    Viewport& v = c.v;
    disc(v, 32, 30, 29, Ink);
    disc(v, 32, 30, 27.5, Gold);
    hatch(v, 0, 0, 64, 60, Gold, 173, 2);
    disc(v, 32, 30, 24, Ink);
    disc(v, 32, 30, 23, Cream);
    for (int side : {-1, 1})
        for (int i = 0; i < 8; ++i) {
            double t = M_PI * (0.2 + i * 0.09), x = 32 + side * 19 * std::sin(t), y = 30 - 19 * std::cos(t);
            double ang = side * t;
            std::vector<Vertex> leaf;
            for (int a = 0; a < 12; ++a) {
                double u = a * M_PI / 6, lx = 1.8 * std::cos(u), ly = 3.6 * std::sin(u);
                leaf.push_back({x + lx * std::cos(ang) - ly * std::sin(ang), y + lx * std::sin(ang) + ly * std::cos(ang)});
            }
            fillPolygon(v, leaf, i % 2 ? 70 : 68);
        }
    iconSabres(v, 32, 33, 0.8);
}

} // namespace

std::vector<RunArt> panelArt() {
    using namespace gamesprite;
    return {
        {ClockFace, 1, clockFace},
        {ClockSky, 4, clockSky},
        {NeutralBackdrop, 1, backdrop(27, 28, 25)},
        {UnionBackdrop, 1, backdrop(110, 111, 107)},
        {ConfederateBackdrop, 1, backdrop(13, 14, 11)},
        {Emblem, 1, emblem},
        {UnionVictoryFlag, 1, [](const Canvas& c) { flagUnion(c.v, 0, 0, c.v.w, c.v.h); }},
        {ConfederateVictoryFlag, 1, [](const Canvas& c) { flagConfederate(c.v, 0, 0, c.v.w, c.v.h); }},
    };
}

} // namespace kit::art
