#include "tools/kit/art/primitives/icons.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/image.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/shapes.h"

namespace kit::art {

void flagUnion(Viewport& v, int x, int y, int w, int h) {
    for (int i = 0; i < 7; ++i) {
        int y0 = y + i * h / 7, y1 = y + (i + 1) * h / 7;
        v.fillRect(x, y0, w, y1 - y0, i % 2 ? White : BrightRed);
    }
    int cw = w * 2 / 5, ch = h * 4 / 7;
    v.fillRect(x, y, cw, ch, DarkBlue);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (cw >= 16) star(v, x + 2.5 + c * (cw - 4) / 3.5, y + 2.5 + r * (ch - 4) / 2.5, 1.6, White);
            else v.putPixel(Point(x + 1 + c * (cw - 2) / 4, y + 1 + r * (ch - 2) / 3), White);
    v.rectangle(x, y, w, h, Ink);
}

void flagConfederate(Viewport& v, int x, int y, int w, int h) {
    v.fillRect(x, y, w, h, BrightRed);
    v.fillRect(x, y + h / 3, w, h - 2 * (h / 3), White);
    int cw = w * 2 / 5, ch = h - h / 3;
    v.fillRect(x, y, cw, ch, DarkBlue);
    int n = 7;
    for (int i = 0; i < n; ++i) {
        double t = i * 2 * M_PI / n;
        double r = std::min(cw, ch) * 0.32;
        if (cw >= 16) star(v, x + cw / 2.0 + r * std::sin(t), y + ch / 2.0 - r * std::cos(t), 1.6, White);
        else v.putPixel(Point(int(x + cw / 2.0 + r * std::sin(t)), int(y + ch / 2.0 - r * std::cos(t))), White);
    }
    v.rectangle(x, y, w, h, Ink);
}

void staffFlag(Viewport& v, double x, double y, double w, double h, bool confederate) {
    thickLine(v, {x, y - 2}, {x, y + h * 2.2}, 2, Umber);
    disc(v, x, y - 3, 1.6, Gold);
    KeyedImage cloth(int(w), int(h), 0);
    Viewport cv(&cloth, Box());
    cv.clear(0);
    if (confederate) flagConfederate(cv, 0, 0, int(w), int(h));
    else flagUnion(cv, 0, 0, int(w), int(h));
    for (int cx = 0; cx < int(w); ++cx) {
        int dy = int(std::lround(std::sin(cx * 0.22) * 2));
        for (int cy = 0; cy < int(h); ++cy) v.putPixel(Point(int(x) + 1 + cx, int(y) + cy + dy), cloth.row(cy)[cx]);
    }
}

void iconCampaign(Viewport& v, double cx, double cy, double s) {
    // A map sheet with a route between two flags.
    double w = 46 * s, h = 34 * s;
    std::vector<Vertex> sheet = {{cx - w / 2, cy - h / 2 + 4 * s}, {cx + w / 2, cy - h / 2}, {cx + w / 2 - 3 * s, cy + h / 2 - 2 * s}, {cx - w / 2 + 2 * s, cy + h / 2}};
    fillPolygon(v, {{sheet[0].x + 2, sheet[0].y + 2}, {sheet[1].x + 2, sheet[1].y + 2}, {sheet[2].x + 2, sheet[2].y + 2}, {sheet[3].x + 2, sheet[3].y + 2}}, BevelDark);
    fillPolygon(v, sheet, Cream);
    for (int i = 0; i < 4; ++i) line(v, int(sheet[i].x), int(sheet[i].y), int(sheet[(i + 1) % 4].x), int(sheet[(i + 1) % 4].y), Ink);
    // A river and hills.
    for (double t = -w / 2 + 4; t < w / 2 - 5; t += 1) v.putPixel(Point(int(cx + t), int(cy + 6 * s + std::sin(t * 0.25) * 3 * s)), Blue);
    for (int i = 0; i < 3; ++i) {
        double hx = cx - 14 * s + i * 7 * s, hy = cy - 2 * s;
        line(v, int(hx - 3), int(hy + 2), int(hx), int(hy - 1), Sepia);
        line(v, int(hx), int(hy - 1), int(hx + 3), int(hy + 2), Sepia);
    }
    // The route, dashed, from one flag to the other.
    double x0 = cx - 14 * s, y0 = cy + 9 * s, x1 = cx + 13 * s, y1 = cy - 7 * s;
    for (int i = 0; i < 12; i += 2) {
        double a = i / 12.0, b = (i + 1) / 12.0;
        thickLine(v, {x0 + (x1 - x0) * a, y0 + (y1 - y0) * a - std::sin(a * M_PI) * 6 * s}, {x0 + (x1 - x0) * b, y0 + (y1 - y0) * b - std::sin(b * M_PI) * 6 * s}, 1.6, Red);
    }
    star(v, x0, y0, 3.5 * s, Blue);
    star(v, x1, y1, 3.5 * s, Red);
}

void iconSabres(Viewport& v, double cx, double cy, double s) {
    for (int side : {-1, 1}) {
        Vertex tip = {cx + side * 19 * s, cy - 17 * s}, hilt = {cx - side * 13 * s, cy + 12 * s};
        // The blade, curved: two segments.
        Vertex mid = {(tip.x + hilt.x) / 2 + side * 3 * s, (tip.y + hilt.y) / 2 + 2 * s};
        thickLine(v, hilt, mid, 3.2 * s, Tan);
        thickLine(v, mid, tip, 2.6 * s, Tan);
        line(v, int(hilt.x), int(hilt.y), int(mid.x), int(mid.y), BevelLight);
        line(v, int(mid.x), int(mid.y), int(tip.x), int(tip.y), White);
        // Guard and grip.
        thickLine(v, {hilt.x - 4 * s, hilt.y - 1 * s}, {hilt.x + 4 * s, hilt.y + 1 * s}, 2.4 * s, Gold);
        Vertex end = {hilt.x - side * 5 * s, hilt.y + 7 * s};
        thickLine(v, hilt, end, 3.4 * s, Umber);
        disc(v, end.x, end.y, 2 * s, Gold);
    }
    star(v, cx, cy - 14 * s, 4 * s, Red);
}

void figure(Viewport& v, double x, double y, double s, uint8_t coat) {
    disc(v, x, y - 11 * s, 5 * s, Ink);
    disc(v, x, y - 11 * s, 4 * s, 43);
    v.fillRect(int(x - 5 * s), int(y - 17 * s), int(10 * s), int(3 * s), coat);   // kepi
    fillPolygon(v, {{x - 9 * s, y + 14 * s}, {x - 7 * s, y - 4 * s}, {x - 3 * s, y - 6 * s}, {x + 3 * s, y - 6 * s}, {x + 7 * s, y - 4 * s}, {x + 9 * s, y + 14 * s}}, Ink);
    fillPolygon(v, {{x - 8 * s, y + 13 * s}, {x - 6 * s, y - 3 * s}, {x - 3 * s, y - 5 * s}, {x + 3 * s, y - 5 * s}, {x + 6 * s, y - 3 * s}, {x + 8 * s, y + 13 * s}}, coat);
    for (int i = 0; i < 3; ++i) v.putPixel(Point(int(x), int(y - 2 * s + i * 4 * s)), Gold);
}

void iconOnePlayer(Viewport& v, double cx, double cy, double s) { figure(v, cx, cy + 3 * s, 1.15 * s, Blue); }

void iconTwoPlayers(Viewport& v, double cx, double cy, double s) {
    figure(v, cx - 13 * s, cy + 3 * s, 0.95 * s, Blue);
    figure(v, cx + 13 * s, cy + 3 * s, 0.95 * s, 245);
    // The wire between them, with a spark at its middle.
    for (double t = -4; t <= 4; t += 0.5) v.putPixel(Point(int(cx + t), int(cy - 14 * s + std::sin(t * 1.3) * 2)), Ink);
    star(v, cx, cy - 14 * s, 3 * s, Gold);
}

void iconLedger(Viewport& v, double cx, double cy, double s, bool arrowOut) {
    // An open book seen from above.
    double w = 22 * s, h = 28 * s;
    fillPolygon(v, {{cx - w - 2, cy - h / 2 + 2}, {cx, cy - h / 2 + 5}, {cx + w + 2, cy - h / 2 + 2}, {cx + w + 2, cy + h / 2 + 3}, {cx, cy + h / 2 + 6}, {cx - w - 2, cy + h / 2 + 3}}, 33);
    for (int side : {-1, 1}) {
        fillPolygon(v, {{cx, cy - h / 2 + 3}, {cx + side * w, cy - h / 2}, {cx + side * w, cy + h / 2}, {cx, cy + h / 2 + 3}}, Cream);
        for (int r = 0; r < 6; ++r) {
            double yy = cy - h / 2 + 6 + r * 4 * s;
            line(v, int(cx + side * 4), int(yy + 2), int(cx + side * (w - 4)), int(yy), Tan);
        }
    }
    line(v, int(cx), int(cy - h / 2 + 3), int(cx), int(cy + h / 2 + 3), BevelDark);
    // A bold arrow: into the book for loading, out of it for saving.
    double ay0 = arrowOut ? cy + 2 : cy - 20 * s, ay1 = arrowOut ? cy - 20 * s : cy + 2;
    thickLine(v, {cx, ay0}, {cx, ay1}, 5 * s, Red);
    double dir = ay1 > ay0 ? 1 : -1;
    fillPolygon(v, {{cx - 7 * s, ay1 - dir * 2}, {cx + 7 * s, ay1 - dir * 2}, {cx, ay1 + dir * 8 * s}}, Red);
}

void iconBooks(Viewport& v, double cx, double cy, double s) {
    const uint8_t covers[] = {Red, DarkBlue, 70, 35};
    double x = cx - 22 * s;
    for (int i = 0; i < 4; ++i) {
        double w = (8 + (i % 2) * 2) * s, h = (34 - (i % 3) * 4) * s;
        double y = cy + 16 * s - h;
        v.fillRect(int(x), int(y), int(w), int(h), Ink);
        v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(h - 2), covers[i]);
        v.hline(int(x + 1), int(y + 4 * s), int(w - 2), Gold);
        v.hline(int(x + 1), int(y + h - 5 * s), int(w - 2), Gold);
        x += w + 1;
    }
    // One book leaning on the others.
    fillPolygon(v, {{x + 1, cy + 16 * s}, {x + 8 * s, cy + 16 * s}, {x + 20 * s, cy - 12 * s}, {x + 13 * s, cy - 14 * s}}, Ink);
    fillPolygon(v, {{x + 2, cy + 15 * s}, {x + 7 * s, cy + 15 * s}, {x + 19 * s, cy - 11 * s}, {x + 14 * s, cy - 13 * s}}, 57);
    v.hline(int(cx - 26 * s), int(cy + 16 * s), int(52 * s), Ink);
    v.hline(int(cx - 26 * s), int(cy + 17 * s), int(52 * s), BevelDark);
}

void iconDoor(Viewport& v, double cx, double cy, double s) {
    double w = 24 * s, h = 36 * s, x = cx - w / 2, y = cy - h / 2;
    // An arched doorway, the door swung half open onto darkness.
    std::vector<Vertex> arch;
    for (int a = 0; a <= 12; ++a) arch.push_back({cx - w / 2 + w / 2 * (1 - std::cos(a * M_PI / 12)), y + w / 2 - w / 2 * std::sin(a * M_PI / 12)});
    arch.push_back({x + w, y + h});
    arch.push_back({x, y + h});
    fillPolygon(v, arch, Ink);
    for (Vertex& p : arch) p.x = cx + (p.x - cx) * 0.82, p.y = p.y + (p.y < y + h - 1 ? 2 : 0);
    fillPolygon(v, arch, 97);
    fillPolygon(v, {{x + w * 0.55, y + 6 * s}, {x + w + 7 * s, y + 2 * s}, {x + w + 7 * s, y + h + 3 * s}, {x + w * 0.55, y + h}}, 35);
    for (int i = 1; i < 4; ++i) line(v, int(x + w * 0.55 + i * 3 * s), int(y + 6 * s - i), int(x + w * 0.55 + i * 3 * s), int(y + h + i), 33);
    disc(v, x + w * 0.55 + 4 * s, cy + 3 * s, 1.5 * s, Gold);
    v.hline(int(x - 4 * s), int(y + h), int(w + 14 * s), Ink);
}

void iconBackArrow(Viewport& v, double cx, double cy, double s) {
    // A bold arrow bending back to the left, shadowed.
    std::vector<Vertex> path;
    for (int a = 0; a <= 14; ++a) {
        double t = -M_PI / 2 + a * M_PI / 14;
        path.push_back({cx + 3 * s + 13 * s * std::cos(t), cy - 1 * s + 12 * s * std::sin(t)});
    }
    path.push_back({cx - 6 * s, cy + 11 * s});
    for (int pass = 0; pass < 2; ++pass) {
        double o = pass ? 0 : 2;
        uint8_t c = pass ? Red : BevelDark;
        std::vector<Vertex> shifted = path;
        for (Vertex& p : shifted) p.x += o, p.y += o;
        shifted.insert(shifted.begin(), {cx - 4 * s + o, cy - 13 * s + o});
        for (size_t i = 0; i + 1 < shifted.size(); ++i) {
            thickLine(v, shifted[i], shifted[i + 1], 7 * s, c);
            disc(v, shifted[i + 1].x, shifted[i + 1].y, 3.5 * s, c);
        }
        fillPolygon(v, {{cx - 19 * s + o, cy + 11 * s + o}, {cx - 5 * s + o, cy + 1 * s + o}, {cx - 5 * s + o, cy + 21 * s + o}}, c);
    }
    for (size_t i = 1; i + 1 < 8; ++i) line(v, int(path[i].x), int(path[i].y - 2 * s), int(path[i + 1].x), int(path[i + 1].y - 2 * s), BrightRed);
}

void iconMusic(Viewport& v, double cx, double cy, double s) {
    // Two notes joined by a beam, and a bugle's bell.
    double x0 = cx - 10 * s, x1 = cx + 8 * s, top = cy - 16 * s;
    thickLine(v, {x0 + 5 * s, top + 4 * s}, {x1 + 5 * s, top}, 4.5 * s, Ink);
    thickLine(v, {x0 + 5 * s, top + 4 * s}, {x0 + 5 * s, cy + 10 * s}, 2 * s, Ink);
    thickLine(v, {x1 + 5 * s, top}, {x1 + 5 * s, cy + 6 * s}, 2 * s, Ink);
    for (auto [x, y] : {std::pair{x0, cy + 11 * s}, {x1, cy + 7 * s}}) {
        std::vector<Vertex> e;
        for (int a = 0; a < 24; ++a) {
            double t = a * M_PI / 12;
            double ex = 6 * s * std::cos(t), ey = 4 * s * std::sin(t);
            e.push_back({x + ex * 0.94 - ey * 0.35, y + ey * 0.94 + ex * 0.35});
        }
        fillPolygon(v, e, Ink);
    }
    for (int i = 0; i < 3; ++i) star(v, cx - 18 * s + i * 18 * s, cy + 20 * s, 1.6 * s, Gold);
}

void iconDrum(Viewport& v, double cx, double cy, double s) {
    double w = 34 * s, h = 24 * s, x = cx - w / 2, y = cy - h / 2 + 4 * s;
    v.fillRect(int(x), int(y), int(w), int(h), Ink);
    v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(h - 2), DarkBlue);
    v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(4 * s), Red);
    v.fillRect(int(x + 1), int(y + h - 5 * s), int(w - 2), int(4 * s), Red);
    for (int i = 0; i < 5; ++i) {
        double a = x + 2 + i * (w - 4) / 4;
        line(v, int(a), int(y + 5 * s), int(a + (w - 4) / 8), int(y + h - 5 * s), Gold);
        line(v, int(a + (w - 4) / 8), int(y + h - 5 * s), int(a + (w - 4) / 4), int(y + 5 * s), Gold);
    }
    std::vector<Vertex> head;
    for (int a = 0; a < 32; ++a) head.push_back({cx + w / 2 * std::cos(a * M_PI / 16), y + 3 * s * std::sin(a * M_PI / 16)});
    fillPolygon(v, head, Ink);
    for (Vertex& p : head) p.x = cx + (p.x - cx) * 0.95, p.y = y + (p.y - y) * 0.7;
    fillPolygon(v, head, Cream);
    thickLine(v, {cx - 4 * s, y - 1}, {cx - 18 * s, y - 14 * s}, 2 * s, Umber);
    thickLine(v, {cx + 4 * s, y - 1}, {cx + 16 * s, y - 16 * s}, 2 * s, Umber);
    disc(v, cx - 18 * s, y - 14 * s, 2 * s, Tan);
    disc(v, cx + 16 * s, y - 16 * s, 2 * s, Tan);
}

void iconInfo(Viewport& v, double cx, double cy, double s) {
    disc(v, cx, cy, 14 * s, Ink);
    disc(v, cx, cy, 12.5 * s, DarkBlue);
    disc(v, cx, cy - 6 * s, 2.2 * s, White);
    v.fillRect(int(cx - 2 * s), int(cy - 2 * s), int(4 * s + 1), int(11 * s), White);
}

void cannon(Viewport& v, double cx, double cy, double s, bool right) {
    double d = right ? 1 : -1;
    thickLine(v, {cx - d * 14 * s, cy + 3 * s}, {cx + d * 16 * s, cy - 7 * s}, 6 * s, Ink);
    thickLine(v, {cx - d * 14 * s, cy + 3 * s}, {cx + d * 16 * s, cy - 7 * s}, 4 * s, 213);
    disc(v, cx - d * 15 * s, cy + 3.5 * s, 3 * s, Ink);
    thickLine(v, {cx - d * 4 * s, cy + 4 * s}, {cx - d * 22 * s, cy + 12 * s}, 3 * s, Umber);
    disc(v, cx, cy + 5 * s, 8 * s, Ink);
    disc(v, cx, cy + 5 * s, 6.5 * s, 36);
    disc(v, cx, cy + 5 * s, 2 * s, Ink);
    for (int i = 0; i < 6; ++i) line(v, int(cx), int(cy + 5 * s), int(cx + 6.5 * s * std::cos(i * M_PI / 3)), int(cy + 5 * s + 6.5 * s * std::sin(i * M_PI / 3)), Ink);
}

void iconTrain(Viewport& v, double cx, double cy, double s) {
    v.fillRect(int(cx - 18 * s), int(cy - 4 * s), int(22 * s), int(10 * s), Ink);
    v.fillRect(int(cx + 4 * s), int(cy - 12 * s), int(12 * s), int(18 * s), Ink);
    v.fillRect(int(cx + 5 * s), int(cy - 11 * s), int(10 * s), int(6 * s), Gold);
    fillPolygon(v, {{cx - 20 * s, cy - 12 * s}, {cx - 12 * s, cy - 12 * s}, {cx - 14 * s, cy - 4 * s}, {cx - 18 * s, cy - 4 * s}}, Ink);
    fillPolygon(v, {{cx - 22 * s, cy + 8 * s}, {cx - 18 * s, cy + 2 * s}, {cx - 18 * s, cy + 8 * s}}, Red);
    for (double x : {-12.0, -4.0}) disc(v, cx + x * s, cy + 8 * s, 3 * s, Ink);
    disc(v, cx + 10 * s, cy + 6 * s, 6 * s, Ink);
    disc(v, cx + 10 * s, cy + 6 * s, 4 * s, Red);
    v.hline(int(cx - 24 * s), int(cy + 12 * s), int(48 * s), Ink);
    for (int i = 0; i < 3; ++i) disc(v, cx - 16 * s - i * 3 * s, cy - 15 * s - i * 3 * s, (2 + i) * s, 246);
}

void iconBoat(Viewport& v, double cx, double cy, double s) {
    fillPolygon(v, {{cx - 22 * s, cy}, {cx + 22 * s, cy}, {cx + 16 * s, cy + 9 * s}, {cx - 18 * s, cy + 9 * s}}, Ink);
    v.fillRect(int(cx - 12 * s), int(cy - 7 * s), int(18 * s), int(7 * s), Tan);
    v.rectangle(int(cx - 12 * s), int(cy - 7 * s), int(18 * s), int(7 * s), Ink);
    v.fillRect(int(cx - 2 * s), int(cy - 18 * s), int(5 * s), int(12 * s), Ink);
    for (int i = 0; i < 3; ++i) disc(v, cx + 2 * s + i * 4 * s, cy - 20 * s - i * 3 * s, (2 + i) * s, 246);
    disc(v, cx + 10 * s, cy - 2 * s, 7 * s, Ink);
    disc(v, cx + 10 * s, cy - 2 * s, 5.5 * s, Red);
    for (int i = 0; i < 3; ++i)
        for (double x = -24; x < 24; x += 1) v.putPixel(Point(int(cx + x * s), int(cy + (11 + i * 3) * s + std::sin(x * 0.5 + i) * 1.2)), Blue);
}

void iconFort(Viewport& v, double cx, double cy, double s, int level) {
    int n = std::max(1, level);
    double w = 14 + 8.0 * n;
    v.fillRect(int(cx - w / 2 * s), int(cy - 4 * s), int(w * s), int(14 * s), Ink);
    v.fillRect(int(cx - w / 2 * s + 1), int(cy - 3 * s), int(w * s - 2), int(12 * s), 217);
    for (double x = cx - w / 2 * s; x < cx + w / 2 * s - 2; x += 6 * s) v.fillRect(int(x), int(cy - 8 * s), int(3 * s), int(5 * s), Ink);
    hatch(v, int(cx - w / 2 * s), int(cy - 3 * s), int(w * s), int(12 * s), 217, 214, 3);
    staffFlag(v, cx, cy - 22 * s, 12, 7, false);
}

} // namespace kit::art
