#include "tools/kit/art/primitives/emblems.h"

#include <cmath>
#include <vector>

#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/shapes.h"

namespace kit::art {

namespace {

void chevrons(Viewport& v, double cx, double cy, double s, int count, bool rocker) {
    for (int i = 0; i < count; ++i) {
        double y = cy - 10 * s + i * 7 * s;
        for (int side : {-1, 1}) {
            thickLine(v, {cx, y}, {cx + side * 17 * s, y + 12 * s}, 5 * s, Ink);
            thickLine(v, {cx, y}, {cx + side * 17 * s, y + 12 * s}, 3.2 * s, Gold);
        }
    }
    if (rocker) {
        std::vector<Vertex> r;
        for (int a = 0; a <= 12; ++a) r.push_back({cx - 17 * s + a * 34 * s / 12, cy + 12 * s + std::sin(a * M_PI / 12) * 6 * s});
        for (size_t i = 0; i + 1 < r.size(); ++i) thickLine(v, r[i], r[i + 1], 5 * s, Ink);
        for (size_t i = 0; i + 1 < r.size(); ++i) thickLine(v, r[i], r[i + 1], 3.2 * s, Gold);
    }
}

} // namespace

void insignia(Viewport& v, double cx, double cy, double s, int level) {
    switch (level) {
    case 0: chevrons(v, cx, cy + 6 * s, s, 1, false); break;
    case 1: chevrons(v, cx, cy + 3 * s, s, 2, false); break;
    case 2: chevrons(v, cx, cy, s, 3, false); break;
    case 3: chevrons(v, cx, cy - 3 * s, s, 3, true); break;
    default: {
        // A general's shoulder strap with two stars.
        double w = 40 * s, h = 16 * s;
        v.fillRect(int(cx - w / 2), int(cy - h / 2), int(w), int(h), Ink);
        v.fillRect(int(cx - w / 2 + 1), int(cy - h / 2 + 1), int(w - 2), int(h - 2), Gold);
        v.fillRect(int(cx - w / 2 + 3), int(cy - h / 2 + 3), int(w - 6), int(h - 6), DarkBlue);
        star(v, cx - 8 * s, cy, 5 * s, Gold);
        star(v, cx + 8 * s, cy, 5 * s, Gold);
    }
    }
}

void iconSetting(Viewport& v, double cx, double cy, double s, int setting) {
    switch (setting) {
    case 0: {   // supplies: a barrel beside a crate
        double bx = cx - 8 * s;
        std::vector<Vertex> barrel;
        for (int a = 0; a <= 16; ++a) barrel.push_back({bx + 9 * s + 2 * s * std::sin(a * M_PI / 16), cy - 12 * s + a * 24 * s / 16});
        for (int a = 16; a >= 0; --a) barrel.push_back({bx - 9 * s - 2 * s * std::sin(a * M_PI / 16), cy - 12 * s + a * 24 * s / 16});
        fillPolygon(v, barrel, Ink);
        for (Vertex& p : barrel) p.x = bx + (p.x - bx) * 0.86;
        fillPolygon(v, barrel, 37);
        for (double y : {cy - 8 * s, cy + 8 * s}) v.hline(int(bx - 10 * s), int(y), int(20 * s), Ink);
        for (double x = bx - 5 * s; x < bx + 6 * s; x += 4 * s) v.vline(int(x), int(cy - 11 * s), int(22 * s), 35);
        v.fillRect(int(cx + 4 * s), int(cy - 2 * s), int(16 * s), int(14 * s), Ink);
        v.fillRect(int(cx + 5 * s), int(cy - 1 * s), int(14 * s), int(12 * s), 45);
        line(v, int(cx + 5 * s), int(cy - 1 * s), int(cx + 19 * s), int(cy + 11 * s), 36);
        line(v, int(cx + 19 * s), int(cy - 1 * s), int(cx + 5 * s), int(cy + 11 * s), 36);
        break;
    }
    case 1: {   // attrition: the surgeon's cross on a satchel
        v.fillRect(int(cx - 14 * s), int(cy - 10 * s), int(28 * s), int(22 * s), Ink);
        v.fillRect(int(cx - 13 * s), int(cy - 9 * s), int(26 * s), int(20 * s), 70);
        v.fillRect(int(cx - 13 * s), int(cy - 9 * s), int(26 * s), int(6 * s), 68);
        v.fillRect(int(cx - 2 * s), int(cy - 5 * s), int(5 * s), int(14 * s), Cream);
        v.fillRect(int(cx - 7 * s), int(cy), int(15 * s), int(5 * s), Cream);
        thickLine(v, {cx - 6 * s, cy - 10 * s}, {cx - 3 * s, cy - 16 * s}, 1.5 * s, Ink);
        thickLine(v, {cx + 6 * s, cy - 10 * s}, {cx + 3 * s, cy - 16 * s}, 1.5 * s, Ink);
        v.hline(int(cx - 3 * s), int(cy - 16 * s), int(6 * s + 1), Ink);
        break;
    }
    case 2: {   // production: a mill with a smoking stack
        fillPolygon(v, {{cx - 18 * s, cy + 12 * s}, {cx - 18 * s, cy - 2 * s}, {cx - 10 * s, cy - 8 * s}, {cx - 10 * s, cy - 2 * s}, {cx - 2 * s, cy - 8 * s}, {cx - 2 * s, cy - 2 * s}, {cx + 6 * s, cy - 8 * s}, {cx + 6 * s, cy + 12 * s}}, Ink);
        fillPolygon(v, {{cx - 17 * s, cy + 11 * s}, {cx - 17 * s, cy - 1 * s}, {cx - 11 * s, cy - 6 * s}, {cx - 11 * s, cy}, {cx - 3 * s, cy - 6 * s}, {cx - 3 * s, cy}, {cx + 5 * s, cy - 6 * s}, {cx + 5 * s, cy + 11 * s}}, Red);
        v.fillRect(int(cx + 8 * s), int(cy - 16 * s), int(6 * s), int(28 * s), Ink);
        v.fillRect(int(cx + 9 * s), int(cy - 15 * s), int(4 * s), int(26 * s), 19);
        for (int i = 0; i < 4; ++i) disc(v, cx + 13 * s + i * 3 * s, cy - 18 * s - i * 2.5 * s, (2 + i * 0.5) * s, 246);
        for (int i = 0; i < 3; ++i) v.fillRect(int(cx - 15 * s + i * 7 * s), int(cy + 3 * s), int(3 * s), int(4 * s), Gold);
        v.hline(int(cx - 20 * s), int(cy + 12 * s), int(40 * s), Ink);
        break;
    }
    case 3: {   // engineering: pick and spade crossed
        thickLine(v, {cx - 14 * s, cy + 14 * s}, {cx + 10 * s, cy - 10 * s}, 2.6 * s, Umber);
        std::vector<Vertex> head;
        for (int a = 0; a <= 10; ++a) {
            double t = -M_PI * 0.45 + a * M_PI * 0.9 / 10;
            head.push_back({cx + 10 * s + 14 * s * std::sin(t) * 0.7 - 2 * s, cy - 10 * s - 14 * s * std::cos(t) * 0.35 + 6 * s});
        }
        for (size_t i = 0; i + 1 < head.size(); ++i) thickLine(v, head[i], head[i + 1], 3 * s, 213);
        thickLine(v, {cx + 14 * s, cy + 14 * s}, {cx - 6 * s, cy - 6 * s}, 2.6 * s, Umber);
        fillPolygon(v, {{cx - 6 * s, cy - 6 * s}, {cx - 15 * s, cy - 9 * s}, {cx - 16 * s, cy - 16 * s}, {cx - 9 * s, cy - 15 * s}}, Ink);
        fillPolygon(v, {{cx - 6.5 * s, cy - 7 * s}, {cx - 14 * s, cy - 9.5 * s}, {cx - 15 * s, cy - 15 * s}, {cx - 9.5 * s, cy - 14 * s}}, 217);
        v.hline(int(cx + 11 * s), int(cy + 15 * s), int(7 * s), Ink);
        break;
    }
    case 4: {   // pace and intelligence: an hourglass beside a spyglass
        double x = cx - 8 * s;
        v.fillRect(int(x - 9 * s), int(cy - 15 * s), int(18 * s), int(3 * s), 35);
        v.fillRect(int(x - 9 * s), int(cy + 12 * s), int(18 * s), int(3 * s), 35);
        fillPolygon(v, {{x - 7 * s, cy - 12 * s}, {x + 7 * s, cy - 12 * s}, {x + 1 * s, cy}, {x + 7 * s, cy + 12 * s}, {x - 7 * s, cy + 12 * s}, {x - 1 * s, cy}}, Ink);
        fillPolygon(v, {{x - 6 * s, cy - 11 * s}, {x + 6 * s, cy - 11 * s}, {x + 0.5 * s, cy}, {x + 6 * s, cy + 11 * s}, {x - 6 * s, cy + 11 * s}, {x - 0.5 * s, cy}}, Cream);
        fillPolygon(v, {{x - 3 * s, cy - 5 * s}, {x + 3 * s, cy - 5 * s}, {x, cy}}, Gold);
        fillPolygon(v, {{x, cy + 4 * s}, {x + 5 * s, cy + 11 * s}, {x - 5 * s, cy + 11 * s}}, Gold);
        v.vline(int(x), int(cy), int(11 * s), Gold);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 20 * s, cy - 8 * s}, 6 * s, Ink);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 20 * s, cy - 8 * s}, 4 * s, Gold);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 10 * s, cy + 2 * s}, 4 * s, 35);
        break;
    }
    case 5: {   // fatigue and morale: a marching boot
        fillPolygon(v, {{cx - 8 * s, cy - 16 * s}, {cx + 4 * s, cy - 16 * s}, {cx + 4 * s, cy + 2 * s}, {cx + 17 * s, cy + 6 * s}, {cx + 18 * s, cy + 13 * s}, {cx - 10 * s, cy + 13 * s}, {cx - 10 * s, cy + 4 * s}}, Ink);
        fillPolygon(v, {{cx - 7 * s, cy - 15 * s}, {cx + 3 * s, cy - 15 * s}, {cx + 3 * s, cy + 3 * s}, {cx + 16 * s, cy + 7 * s}, {cx + 17 * s, cy + 10 * s}, {cx - 9 * s, cy + 10 * s}, {cx - 9 * s, cy + 4 * s}}, 35);
        v.hline(int(cx - 7 * s), int(cy - 12 * s), int(10 * s), 37);
        for (int i = 0; i < 3; ++i) v.putPixel(Point(int(cx - 14 * s - i * 4 * s), int(cy + 12 * s - i * 2 * s)), Tan);
        for (int i = 0; i < 3; ++i) v.hline(int(cx - 20 * s + i * 2 * s), int(cy - 8 * s + i * 6 * s), int(6 * s), Tan);
        break;
    }
    case 6: {   // movement: a road winding to the horizon past a milestone
        fillPolygon(v, {{cx - 16 * s, cy + 14 * s}, {cx + 4 * s, cy + 14 * s}, {cx + 2 * s, cy - 12 * s}, {cx, cy - 12 * s}}, Tan);
        line(v, int(cx - 16 * s), int(cy + 14 * s), int(cx), int(cy - 12 * s), Ink);
        line(v, int(cx + 4 * s), int(cy + 14 * s), int(cx + 2 * s), int(cy - 12 * s), Ink);
        for (int i = 0; i < 4; ++i) v.vline(int(cx - 5 * s + i * 1.2 * s), int(cy + 10 * s - i * 7 * s), int(3 * s), Cream);
        line(v, int(cx - 22 * s), int(cy - 12 * s), int(cx + 22 * s), int(cy - 12 * s), 68);
        for (int i = 0; i < 3; ++i) disc(v, cx - 16 * s + i * 5 * s, cy - 14 * s, 3 * s, 67);
        v.fillRect(int(cx + 11 * s), int(cy + 1 * s), int(8 * s), int(13 * s), Ink);
        v.fillRect(int(cx + 12 * s), int(cy + 2 * s), int(6 * s), int(11 * s), 91);
        disc(v, cx + 15 * s, cy + 2 * s, 4 * s, Ink);
        disc(v, cx + 15 * s, cy + 2 * s, 3 * s, 91);
        break;
    }
    case 7: {   // command: a bugle
        std::vector<Vertex> tube;
        for (int a = 0; a <= 20; ++a) {
            double t = a * 2 * M_PI / 20;
            tube.push_back({cx + 2 * s + 11 * s * std::cos(t), cy - 1 * s + 7 * s * std::sin(t)});
        }
        for (size_t i = 0; i + 1 < tube.size(); ++i) thickLine(v, tube[i], tube[i + 1], 3.4 * s, Ink);
        for (size_t i = 0; i + 1 < tube.size(); ++i) thickLine(v, tube[i], tube[i + 1], 2 * s, Gold);
        fillPolygon(v, {{cx + 8 * s, cy + 5 * s}, {cx + 22 * s, cy + 12 * s}, {cx + 22 * s, cy - 2 * s}}, Ink);
        fillPolygon(v, {{cx + 9 * s, cy + 5 * s}, {cx + 21 * s, cy + 10.5 * s}, {cx + 21 * s, cy - 0.5 * s}}, Gold);
        thickLine(v, {cx - 20 * s, cy + 6 * s}, {cx + 8 * s, cy + 5 * s}, 3 * s, Ink);
        thickLine(v, {cx - 20 * s, cy + 6 * s}, {cx + 8 * s, cy + 5 * s}, 1.6 * s, Gold);
        v.fillRect(int(cx - 22 * s), int(cy + 4 * s), int(3 * s), int(5 * s), Ink);
        thickLine(v, {cx - 6 * s, cy + 8 * s}, {cx - 2 * s, cy + 15 * s}, 2 * s, Red);
        break;
    }
    default: {   // victory: a laurel wreath round a star
        for (int side : {-1, 1})
            for (int i = 0; i < 7; ++i) {
                double t = M_PI * (0.15 + i * 0.11);
                double x = cx + side * 14 * s * std::sin(t), y = cy + 14 * s * std::cos(t) * -1;
                std::vector<Vertex> leaf;
                for (int a = 0; a < 12; ++a) {
                    double u = a * M_PI / 6;
                    double lx = 2 * s * std::cos(u), ly = 4 * s * std::sin(u);
                    double ang = side * t;
                    leaf.push_back({x + lx * std::cos(ang) - ly * std::sin(ang), y + lx * std::sin(ang) + ly * std::cos(ang)});
                }
                fillPolygon(v, leaf, i % 2 ? 70 : 68);
            }
        star(v, cx, cy, 9 * s, Ink);
        star(v, cx, cy, 7.5 * s, Gold);
        thickLine(v, {cx - 4 * s, cy + 14 * s}, {cx + 4 * s, cy + 14 * s}, 2.5 * s, Red);
    }
    }
}

} // namespace kit::art
