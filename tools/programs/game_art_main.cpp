// game_art PALETTE.TXT DATA_DIR OUT_DIR [PNG_DIR]: draws the game's own sprite library
// "art\game" (buttons of the front end and the campaign, realism settings, the clock, side
// panel backdrops, map markers) and the two front-end pictures "art\screens\mn_menu.lbm" and
// "art\screens\realism.lbm", all in the engraved-parchment look of the title plate. Texts are
// set with the fonts of DATA_DIR. With PNG_DIR every result is also written as a PNG to look at.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/files/language.h"
#include "framework/graphics/viewport.h"
#include "platform/headless/png_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/images/spr_writer.h"

namespace {

std::vector<uint8_t> palette;   // 768 bytes of data/art/palette.txt

// Colours of the look (indices of data/art/palette.txt).
constexpr uint8_t kInk = 240, kUmber = 241, kBevelLight = 242, kTan = 244, kBevelDark = 250;
constexpr uint8_t kDeep = 251, kDarkBrown = 249, kParchment = 29, kCream = 31, kPanelDark = 80;
constexpr uint8_t kGold = 56, kRed = 20, kBrightRed = 21, kBlue = 58, kDarkBlue = 59, kSepia = 24;
constexpr uint8_t kWhite = 255, kKhaki = 38, kGrey2 = 22;

// ---------------------------------------------------------------------------------------------
// Drawing helpers on a viewport.

struct P {
    double x, y;
};

void fillPolygon(Viewport& v, const std::vector<P>& pts, uint8_t colour) {
    if (pts.size() < 3) return;
    double top = pts[0].y, bottom = pts[0].y;
    for (const P& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            P a = pts[i], b = pts[(i + 1) % pts.size()];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            int x0 = int(std::lround(xs[i])), x1 = int(std::lround(xs[i + 1]));
            if (x1 > x0) v.hline(x0, y, x1 - x0, colour);
        }
    }
}

void disc(Viewport& v, double cx, double cy, double r, uint8_t colour) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y) {
        double dy = y + 0.5 - cy;
        if (dy * dy > r * r) continue;
        double dx = std::sqrt(r * r - dy * dy);
        int x0 = int(std::lround(cx - dx)), x1 = int(std::lround(cx + dx));
        if (x1 > x0) v.hline(x0, y, x1 - x0, colour);
    }
}

void thickLine(Viewport& v, P a, P b, double width, uint8_t colour) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    fillPolygon(v, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, colour);
}

void line(Viewport& v, int x0, int y0, int x1, int y1, uint8_t c) { v.line(Point(x0, y0), Point(x1, y1), c); }

std::vector<P> starPoints(double cx, double cy, double r, double inner = 0.42, double turn = 0) {
    std::vector<P> pts;
    for (int i = 0; i < 10; ++i) {
        double rr = (i % 2) ? r * inner : r, t = turn + i * M_PI / 5;
        pts.push_back({cx + rr * std::sin(t), cy - rr * std::cos(t)});
    }
    return pts;
}

void star(Viewport& v, double cx, double cy, double r, uint8_t colour) { fillPolygon(v, starPoints(cx, cy, r), colour); }

void diamond(Viewport& v, int cx, int cy, int r, uint8_t colour) {
    for (int d = 0; d <= r; ++d) {
        v.hline(cx - (r - d), cy - d, 2 * (r - d) + 1, colour);
        v.hline(cx - (r - d), cy + d, 2 * (r - d) + 1, colour);
    }
}

// Engraver's shading: every third row of a box in the ink colour, only over pixels that already
// hold the given colour, so shapes keep their outline.
void hatch(Viewport& v, int x, int y, int w, int h, uint8_t over, uint8_t ink, int step = 3, int phase = 0) {
    for (int yy = y; yy < y + h; ++yy) {
        if ((yy + phase) % step) continue;
        for (int xx = x; xx < x + w; ++xx) {
            if (xx < 0 || yy < 0 || xx >= v.w || yy >= v.h) continue;
            uint8_t* p = v.image->row(v.y + yy) + v.x + xx;
            if (*p == over) *p = ink;
        }
    }
}

void text(Image& image, Box box, int font, uint8_t colour, const char* s, uint8_t flags = 0, int shadow = -1) {
    Viewport vp(&image, box);
    TextStyle style(&vp, font);
    style.colour = colour;
    style.flags = uint8_t(TextTransparent | TextCentreLines | TextCentreBlock | flags);
    if (shadow >= 0) {
        style.flags |= TextShadow;
        style.secondColour = uint8_t(shadow);
    }
    style.drawText(s);
}

int textWidth(int font, const char* s) { return fontSet->font(font)->textWidth(s); }

// The largest of the fonts (in the order given) in which the text fits the width.
int fittingFont(std::initializer_list<int> fonts, const char* s, int width) {
    int last = 0;
    for (int f : fonts) {
        last = f;
        if (textWidth(f, s) <= width) return f;
    }
    return last;
}

// Lines the text takes in a width when broken at spaces, or 0 when a word alone is too wide.
int wrappedLines(int font, const std::string& s, int width) {
    int lines = 1;
    std::string current;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        std::string word = s.substr(i, j - i);
        if (textWidth(font, word.c_str()) > width) return 0;
        std::string joined = current.empty() ? word : current + " " + word;
        if (textWidth(font, joined.c_str()) <= width) current = joined;
        else current = word, ++lines;
        i = j + 1;
    }
    return lines;
}

// The first font that sets the text in the box, broken at spaces.
int fittingWrappedFont(std::initializer_list<int> fonts, const char* s, int width, int height) {
    int last = 0;
    for (int f : fonts) {
        last = f;
        int n = wrappedLines(f, s, width);
        if (n > 0 && n * (fontSet->font(f)->height + 1) <= height) return f;
    }
    return last;
}

// A parchment ground with a faint regular grain.
void parchment(Viewport& v, int x, int y, int w, int h, uint8_t ground = kParchment, uint8_t grain = 28) {
    v.fillRect(x, y, w, h, ground);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x + (yy * 7) % 5; xx < x + w; xx += 5)
            if (((xx * 31 + yy * 17) % 23) == 0) v.putPixel(Point(xx, yy), grain);
}

// The common button plate: a dark frame, a raised parchment face and an engraved inner rule with
// corner diamonds.
void plate(Viewport& v, int x, int y, int w, int h, uint8_t face = kParchment) {
    v.fillRect(x, y, w, h, kDeep);
    parchment(v, x + 2, y + 2, w - 4, h - 4, face, face == kParchment ? 28 : face);
    v.rectangle(x, y, w, h, kInk);
    v.bevel(x + 1, y + 1, w - 2, h - 2, kCream, kPanelDark);
    v.bevel(x + 2, y + 2, w - 4, h - 4, kBevelLight, kTan);
    v.rectangle(x + 5, y + 5, w - 10, h - 10, kBevelDark);
    for (int cx : {x + 5, x + w - 6})
        for (int cy : {y + 5, y + h - 6}) {
            diamond(v, cx, cy, 3, kBevelDark);
            v.putPixel(Point(cx, cy), kCream);
        }
}

// ---------------------------------------------------------------------------------------------
// Icons, each drawn around a centre (cx, cy) at a scale s (1 = about 40 pixels tall).

using Icon = std::function<void(Viewport&, double cx, double cy, double s)>;

void flagUnion(Viewport& v, int x, int y, int w, int h) {
    for (int i = 0; i < 7; ++i) {
        int y0 = y + i * h / 7, y1 = y + (i + 1) * h / 7;
        v.fillRect(x, y0, w, y1 - y0, i % 2 ? kWhite : kBrightRed);
    }
    int cw = w * 2 / 5, ch = h * 4 / 7;
    v.fillRect(x, y, cw, ch, kDarkBlue);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (cw >= 16) star(v, x + 2.5 + c * (cw - 4) / 3.5, y + 2.5 + r * (ch - 4) / 2.5, 1.6, kWhite);
            else v.putPixel(Point(x + 1 + c * (cw - 2) / 4, y + 1 + r * (ch - 2) / 3), kWhite);
    v.rectangle(x, y, w, h, kInk);
}

void flagConfederate(Viewport& v, int x, int y, int w, int h) {
    v.fillRect(x, y, w, h, kBrightRed);
    v.fillRect(x, y + h / 3, w, h - 2 * (h / 3), kWhite);
    int cw = w * 2 / 5, ch = h - h / 3;
    v.fillRect(x, y, cw, ch, kDarkBlue);
    int n = 7;
    for (int i = 0; i < n; ++i) {
        double t = i * 2 * M_PI / n;
        double r = std::min(cw, ch) * 0.32;
        if (cw >= 16) star(v, x + cw / 2.0 + r * std::sin(t), y + ch / 2.0 - r * std::cos(t), 1.6, kWhite);
        else v.putPixel(Point(int(x + cw / 2.0 + r * std::sin(t)), int(y + ch / 2.0 - r * std::cos(t))), kWhite);
    }
    v.rectangle(x, y, w, h, kInk);
}

// A flag on a staff, waving slightly.
void staffFlag(Viewport& v, double x, double y, double w, double h, bool confederate) {
    thickLine(v, {x, y - 2}, {x, y + h * 2.2}, 2, kUmber);
    disc(v, x, y - 3, 1.6, kGold);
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
    std::vector<P> sheet = {{cx - w / 2, cy - h / 2 + 4 * s}, {cx + w / 2, cy - h / 2}, {cx + w / 2 - 3 * s, cy + h / 2 - 2 * s}, {cx - w / 2 + 2 * s, cy + h / 2}};
    fillPolygon(v, {{sheet[0].x + 2, sheet[0].y + 2}, {sheet[1].x + 2, sheet[1].y + 2}, {sheet[2].x + 2, sheet[2].y + 2}, {sheet[3].x + 2, sheet[3].y + 2}}, kBevelDark);
    fillPolygon(v, sheet, kCream);
    for (int i = 0; i < 4; ++i) line(v, int(sheet[i].x), int(sheet[i].y), int(sheet[(i + 1) % 4].x), int(sheet[(i + 1) % 4].y), kInk);
    // A river and hills.
    for (double t = -w / 2 + 4; t < w / 2 - 5; t += 1) v.putPixel(Point(int(cx + t), int(cy + 6 * s + std::sin(t * 0.25) * 3 * s)), kBlue);
    for (int i = 0; i < 3; ++i) {
        double hx = cx - 14 * s + i * 7 * s, hy = cy - 2 * s;
        line(v, int(hx - 3), int(hy + 2), int(hx), int(hy - 1), kSepia);
        line(v, int(hx), int(hy - 1), int(hx + 3), int(hy + 2), kSepia);
    }
    // The route, dashed, from one flag to the other.
    double x0 = cx - 14 * s, y0 = cy + 9 * s, x1 = cx + 13 * s, y1 = cy - 7 * s;
    for (int i = 0; i < 12; i += 2) {
        double a = i / 12.0, b = (i + 1) / 12.0;
        thickLine(v, {x0 + (x1 - x0) * a, y0 + (y1 - y0) * a - std::sin(a * M_PI) * 6 * s}, {x0 + (x1 - x0) * b, y0 + (y1 - y0) * b - std::sin(b * M_PI) * 6 * s}, 1.6, kRed);
    }
    star(v, x0, y0, 3.5 * s, kBlue);
    star(v, x1, y1, 3.5 * s, kRed);
}

void iconSabres(Viewport& v, double cx, double cy, double s) {
    for (int side : {-1, 1}) {
        P tip = {cx + side * 19 * s, cy - 17 * s}, hilt = {cx - side * 13 * s, cy + 12 * s};
        // The blade, curved: two segments.
        P mid = {(tip.x + hilt.x) / 2 + side * 3 * s, (tip.y + hilt.y) / 2 + 2 * s};
        thickLine(v, hilt, mid, 3.2 * s, kTan);
        thickLine(v, mid, tip, 2.6 * s, kTan);
        line(v, int(hilt.x), int(hilt.y), int(mid.x), int(mid.y), kBevelLight);
        line(v, int(mid.x), int(mid.y), int(tip.x), int(tip.y), kWhite);
        // Guard and grip.
        thickLine(v, {hilt.x - 4 * s, hilt.y - 1 * s}, {hilt.x + 4 * s, hilt.y + 1 * s}, 2.4 * s, kGold);
        P end = {hilt.x - side * 5 * s, hilt.y + 7 * s};
        thickLine(v, hilt, end, 3.4 * s, kUmber);
        disc(v, end.x, end.y, 2 * s, kGold);
    }
    star(v, cx, cy - 14 * s, 4 * s, kRed);
}

void figure(Viewport& v, double x, double y, double s, uint8_t coat) {
    disc(v, x, y - 11 * s, 5 * s, kInk);
    disc(v, x, y - 11 * s, 4 * s, 43);
    v.fillRect(int(x - 5 * s), int(y - 17 * s), int(10 * s), int(3 * s), coat);   // kepi
    fillPolygon(v, {{x - 9 * s, y + 14 * s}, {x - 7 * s, y - 4 * s}, {x - 3 * s, y - 6 * s}, {x + 3 * s, y - 6 * s}, {x + 7 * s, y - 4 * s}, {x + 9 * s, y + 14 * s}}, kInk);
    fillPolygon(v, {{x - 8 * s, y + 13 * s}, {x - 6 * s, y - 3 * s}, {x - 3 * s, y - 5 * s}, {x + 3 * s, y - 5 * s}, {x + 6 * s, y - 3 * s}, {x + 8 * s, y + 13 * s}}, coat);
    for (int i = 0; i < 3; ++i) v.putPixel(Point(int(x), int(y - 2 * s + i * 4 * s)), kGold);
}

void iconOnePlayer(Viewport& v, double cx, double cy, double s) { figure(v, cx, cy + 3 * s, 1.15 * s, kBlue); }

void iconTwoPlayers(Viewport& v, double cx, double cy, double s) {
    figure(v, cx - 13 * s, cy + 3 * s, 0.95 * s, kBlue);
    figure(v, cx + 13 * s, cy + 3 * s, 0.95 * s, 245);
    // The wire between them, with a spark at its middle.
    for (double t = -4; t <= 4; t += 0.5) v.putPixel(Point(int(cx + t), int(cy - 14 * s + std::sin(t * 1.3) * 2)), kInk);
    star(v, cx, cy - 14 * s, 3 * s, kGold);
}

void iconLedger(Viewport& v, double cx, double cy, double s, bool arrowOut) {
    // An open book seen from above.
    double w = 22 * s, h = 28 * s;
    fillPolygon(v, {{cx - w - 2, cy - h / 2 + 2}, {cx, cy - h / 2 + 5}, {cx + w + 2, cy - h / 2 + 2}, {cx + w + 2, cy + h / 2 + 3}, {cx, cy + h / 2 + 6}, {cx - w - 2, cy + h / 2 + 3}}, 33);
    for (int side : {-1, 1}) {
        fillPolygon(v, {{cx, cy - h / 2 + 3}, {cx + side * w, cy - h / 2}, {cx + side * w, cy + h / 2}, {cx, cy + h / 2 + 3}}, kCream);
        for (int r = 0; r < 6; ++r) {
            double yy = cy - h / 2 + 6 + r * 4 * s;
            line(v, int(cx + side * 4), int(yy + 2), int(cx + side * (w - 4)), int(yy), kTan);
        }
    }
    line(v, int(cx), int(cy - h / 2 + 3), int(cx), int(cy + h / 2 + 3), kBevelDark);
    // A bold arrow: into the book for loading, out of it for saving.
    double ay0 = arrowOut ? cy + 2 : cy - 20 * s, ay1 = arrowOut ? cy - 20 * s : cy + 2;
    thickLine(v, {cx, ay0}, {cx, ay1}, 5 * s, kRed);
    double dir = ay1 > ay0 ? 1 : -1;
    fillPolygon(v, {{cx - 7 * s, ay1 - dir * 2}, {cx + 7 * s, ay1 - dir * 2}, {cx, ay1 + dir * 8 * s}}, kRed);
}

void iconBooks(Viewport& v, double cx, double cy, double s) {
    const uint8_t covers[] = {kRed, kDarkBlue, 70, 35};
    double x = cx - 22 * s;
    for (int i = 0; i < 4; ++i) {
        double w = (8 + (i % 2) * 2) * s, h = (34 - (i % 3) * 4) * s;
        double y = cy + 16 * s - h;
        v.fillRect(int(x), int(y), int(w), int(h), kInk);
        v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(h - 2), covers[i]);
        v.hline(int(x + 1), int(y + 4 * s), int(w - 2), kGold);
        v.hline(int(x + 1), int(y + h - 5 * s), int(w - 2), kGold);
        x += w + 1;
    }
    // One book leaning on the others.
    fillPolygon(v, {{x + 1, cy + 16 * s}, {x + 8 * s, cy + 16 * s}, {x + 20 * s, cy - 12 * s}, {x + 13 * s, cy - 14 * s}}, kInk);
    fillPolygon(v, {{x + 2, cy + 15 * s}, {x + 7 * s, cy + 15 * s}, {x + 19 * s, cy - 11 * s}, {x + 14 * s, cy - 13 * s}}, 57);
    v.hline(int(cx - 26 * s), int(cy + 16 * s), int(52 * s), kInk);
    v.hline(int(cx - 26 * s), int(cy + 17 * s), int(52 * s), kBevelDark);
}

void iconDoor(Viewport& v, double cx, double cy, double s) {
    double w = 24 * s, h = 36 * s, x = cx - w / 2, y = cy - h / 2;
    // An arched doorway, the door swung half open onto darkness.
    std::vector<P> arch;
    for (int a = 0; a <= 12; ++a) arch.push_back({cx - w / 2 + w / 2 * (1 - std::cos(a * M_PI / 12)), y + w / 2 - w / 2 * std::sin(a * M_PI / 12)});
    arch.push_back({x + w, y + h});
    arch.push_back({x, y + h});
    fillPolygon(v, arch, kInk);
    for (P& p : arch) p.x = cx + (p.x - cx) * 0.82, p.y = p.y + (p.y < y + h - 1 ? 2 : 0);
    fillPolygon(v, arch, 97);
    fillPolygon(v, {{x + w * 0.55, y + 6 * s}, {x + w + 7 * s, y + 2 * s}, {x + w + 7 * s, y + h + 3 * s}, {x + w * 0.55, y + h}}, 35);
    for (int i = 1; i < 4; ++i) line(v, int(x + w * 0.55 + i * 3 * s), int(y + 6 * s - i), int(x + w * 0.55 + i * 3 * s), int(y + h + i), 33);
    disc(v, x + w * 0.55 + 4 * s, cy + 3 * s, 1.5 * s, kGold);
    v.hline(int(x - 4 * s), int(y + h), int(w + 14 * s), kInk);
}

void iconBackArrow(Viewport& v, double cx, double cy, double s) {
    // A bold arrow bending back to the left, shadowed.
    std::vector<P> path;
    for (int a = 0; a <= 14; ++a) {
        double t = -M_PI / 2 + a * M_PI / 14;
        path.push_back({cx + 3 * s + 13 * s * std::cos(t), cy - 1 * s + 12 * s * std::sin(t)});
    }
    path.push_back({cx - 6 * s, cy + 11 * s});
    for (int pass = 0; pass < 2; ++pass) {
        double o = pass ? 0 : 2;
        uint8_t c = pass ? kRed : kBevelDark;
        std::vector<P> shifted = path;
        for (P& p : shifted) p.x += o, p.y += o;
        shifted.insert(shifted.begin(), {cx - 4 * s + o, cy - 13 * s + o});
        for (size_t i = 0; i + 1 < shifted.size(); ++i) {
            thickLine(v, shifted[i], shifted[i + 1], 7 * s, c);
            disc(v, shifted[i + 1].x, shifted[i + 1].y, 3.5 * s, c);
        }
        fillPolygon(v, {{cx - 19 * s + o, cy + 11 * s + o}, {cx - 5 * s + o, cy + 1 * s + o}, {cx - 5 * s + o, cy + 21 * s + o}}, c);
    }
    for (size_t i = 1; i + 1 < 8; ++i) line(v, int(path[i].x), int(path[i].y - 2 * s), int(path[i + 1].x), int(path[i + 1].y - 2 * s), kBrightRed);
}

void iconMusic(Viewport& v, double cx, double cy, double s) {
    // Two notes joined by a beam, and a bugle's bell.
    double x0 = cx - 10 * s, x1 = cx + 8 * s, top = cy - 16 * s;
    thickLine(v, {x0 + 5 * s, top + 4 * s}, {x1 + 5 * s, top}, 4.5 * s, kInk);
    thickLine(v, {x0 + 5 * s, top + 4 * s}, {x0 + 5 * s, cy + 10 * s}, 2 * s, kInk);
    thickLine(v, {x1 + 5 * s, top}, {x1 + 5 * s, cy + 6 * s}, 2 * s, kInk);
    for (auto [x, y] : {std::pair{x0, cy + 11 * s}, {x1, cy + 7 * s}}) {
        std::vector<P> e;
        for (int a = 0; a < 24; ++a) {
            double t = a * M_PI / 12;
            double ex = 6 * s * std::cos(t), ey = 4 * s * std::sin(t);
            e.push_back({x + ex * 0.94 - ey * 0.35, y + ey * 0.94 + ex * 0.35});
        }
        fillPolygon(v, e, kInk);
    }
    for (int i = 0; i < 3; ++i) star(v, cx - 18 * s + i * 18 * s, cy + 20 * s, 1.6 * s, kGold);
}

void iconDrum(Viewport& v, double cx, double cy, double s) {
    double w = 34 * s, h = 24 * s, x = cx - w / 2, y = cy - h / 2 + 4 * s;
    v.fillRect(int(x), int(y), int(w), int(h), kInk);
    v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(h - 2), kDarkBlue);
    v.fillRect(int(x + 1), int(y + 1), int(w - 2), int(4 * s), kRed);
    v.fillRect(int(x + 1), int(y + h - 5 * s), int(w - 2), int(4 * s), kRed);
    for (int i = 0; i < 5; ++i) {
        double a = x + 2 + i * (w - 4) / 4;
        line(v, int(a), int(y + 5 * s), int(a + (w - 4) / 8), int(y + h - 5 * s), kGold);
        line(v, int(a + (w - 4) / 8), int(y + h - 5 * s), int(a + (w - 4) / 4), int(y + 5 * s), kGold);
    }
    std::vector<P> head;
    for (int a = 0; a < 32; ++a) head.push_back({cx + w / 2 * std::cos(a * M_PI / 16), y + 3 * s * std::sin(a * M_PI / 16)});
    fillPolygon(v, head, kInk);
    for (P& p : head) p.x = cx + (p.x - cx) * 0.95, p.y = y + (p.y - y) * 0.7;
    fillPolygon(v, head, kCream);
    thickLine(v, {cx - 4 * s, y - 1}, {cx - 18 * s, y - 14 * s}, 2 * s, kUmber);
    thickLine(v, {cx + 4 * s, y - 1}, {cx + 16 * s, y - 16 * s}, 2 * s, kUmber);
    disc(v, cx - 18 * s, y - 14 * s, 2 * s, kTan);
    disc(v, cx + 16 * s, y - 16 * s, 2 * s, kTan);
}

void iconInfo(Viewport& v, double cx, double cy, double s) {
    disc(v, cx, cy, 14 * s, kInk);
    disc(v, cx, cy, 12.5 * s, kDarkBlue);
    disc(v, cx, cy - 6 * s, 2.2 * s, kWhite);
    v.fillRect(int(cx - 2 * s), int(cy - 2 * s), int(4 * s + 1), int(11 * s), kWhite);
}

void chevrons(Viewport& v, double cx, double cy, double s, int count, bool rocker) {
    for (int i = 0; i < count; ++i) {
        double y = cy - 10 * s + i * 7 * s;
        for (int side : {-1, 1}) {
            thickLine(v, {cx, y}, {cx + side * 17 * s, y + 12 * s}, 5 * s, kInk);
            thickLine(v, {cx, y}, {cx + side * 17 * s, y + 12 * s}, 3.2 * s, kGold);
        }
    }
    if (rocker) {
        std::vector<P> r;
        for (int a = 0; a <= 12; ++a) r.push_back({cx - 17 * s + a * 34 * s / 12, cy + 12 * s + std::sin(a * M_PI / 12) * 6 * s});
        for (size_t i = 0; i + 1 < r.size(); ++i) thickLine(v, r[i], r[i + 1], 5 * s, kInk);
        for (size_t i = 0; i + 1 < r.size(); ++i) thickLine(v, r[i], r[i + 1], 3.2 * s, kGold);
    }
}

void insignia(Viewport& v, double cx, double cy, double s, int level) {
    switch (level) {
    case 0: chevrons(v, cx, cy + 6 * s, s, 1, false); break;
    case 1: chevrons(v, cx, cy + 3 * s, s, 2, false); break;
    case 2: chevrons(v, cx, cy, s, 3, false); break;
    case 3: chevrons(v, cx, cy - 3 * s, s, 3, true); break;
    default: {
        // A general's shoulder strap with two stars.
        double w = 40 * s, h = 16 * s;
        v.fillRect(int(cx - w / 2), int(cy - h / 2), int(w), int(h), kInk);
        v.fillRect(int(cx - w / 2 + 1), int(cy - h / 2 + 1), int(w - 2), int(h - 2), kGold);
        v.fillRect(int(cx - w / 2 + 3), int(cy - h / 2 + 3), int(w - 6), int(h - 6), kDarkBlue);
        star(v, cx - 8 * s, cy, 5 * s, kGold);
        star(v, cx + 8 * s, cy, 5 * s, kGold);
    }
    }
}

// The nine realism settings' emblems.
void iconSetting(Viewport& v, double cx, double cy, double s, int setting) {
    switch (setting) {
    case 0: {   // supplies: a barrel beside a crate
        double bx = cx - 8 * s;
        std::vector<P> barrel;
        for (int a = 0; a <= 16; ++a) barrel.push_back({bx + 9 * s + 2 * s * std::sin(a * M_PI / 16), cy - 12 * s + a * 24 * s / 16});
        for (int a = 16; a >= 0; --a) barrel.push_back({bx - 9 * s - 2 * s * std::sin(a * M_PI / 16), cy - 12 * s + a * 24 * s / 16});
        fillPolygon(v, barrel, kInk);
        for (P& p : barrel) p.x = bx + (p.x - bx) * 0.86;
        fillPolygon(v, barrel, 37);
        for (double y : {cy - 8 * s, cy + 8 * s}) v.hline(int(bx - 10 * s), int(y), int(20 * s), kInk);
        for (double x = bx - 5 * s; x < bx + 6 * s; x += 4 * s) v.vline(int(x), int(cy - 11 * s), int(22 * s), 35);
        v.fillRect(int(cx + 4 * s), int(cy - 2 * s), int(16 * s), int(14 * s), kInk);
        v.fillRect(int(cx + 5 * s), int(cy - 1 * s), int(14 * s), int(12 * s), 45);
        line(v, int(cx + 5 * s), int(cy - 1 * s), int(cx + 19 * s), int(cy + 11 * s), 36);
        line(v, int(cx + 19 * s), int(cy - 1 * s), int(cx + 5 * s), int(cy + 11 * s), 36);
        break;
    }
    case 1: {   // attrition: the surgeon's cross on a satchel
        v.fillRect(int(cx - 14 * s), int(cy - 10 * s), int(28 * s), int(22 * s), kInk);
        v.fillRect(int(cx - 13 * s), int(cy - 9 * s), int(26 * s), int(20 * s), 70);
        v.fillRect(int(cx - 13 * s), int(cy - 9 * s), int(26 * s), int(6 * s), 68);
        v.fillRect(int(cx - 2 * s), int(cy - 5 * s), int(5 * s), int(14 * s), kCream);
        v.fillRect(int(cx - 7 * s), int(cy), int(15 * s), int(5 * s), kCream);
        thickLine(v, {cx - 6 * s, cy - 10 * s}, {cx - 3 * s, cy - 16 * s}, 1.5 * s, kInk);
        thickLine(v, {cx + 6 * s, cy - 10 * s}, {cx + 3 * s, cy - 16 * s}, 1.5 * s, kInk);
        v.hline(int(cx - 3 * s), int(cy - 16 * s), int(6 * s + 1), kInk);
        break;
    }
    case 2: {   // production: a mill with a smoking stack
        fillPolygon(v, {{cx - 18 * s, cy + 12 * s}, {cx - 18 * s, cy - 2 * s}, {cx - 10 * s, cy - 8 * s}, {cx - 10 * s, cy - 2 * s}, {cx - 2 * s, cy - 8 * s}, {cx - 2 * s, cy - 2 * s}, {cx + 6 * s, cy - 8 * s}, {cx + 6 * s, cy + 12 * s}}, kInk);
        fillPolygon(v, {{cx - 17 * s, cy + 11 * s}, {cx - 17 * s, cy - 1 * s}, {cx - 11 * s, cy - 6 * s}, {cx - 11 * s, cy}, {cx - 3 * s, cy - 6 * s}, {cx - 3 * s, cy}, {cx + 5 * s, cy - 6 * s}, {cx + 5 * s, cy + 11 * s}}, kRed);
        v.fillRect(int(cx + 8 * s), int(cy - 16 * s), int(6 * s), int(28 * s), kInk);
        v.fillRect(int(cx + 9 * s), int(cy - 15 * s), int(4 * s), int(26 * s), 19);
        for (int i = 0; i < 4; ++i) disc(v, cx + 13 * s + i * 3 * s, cy - 18 * s - i * 2.5 * s, (2 + i * 0.5) * s, 246);
        for (int i = 0; i < 3; ++i) v.fillRect(int(cx - 15 * s + i * 7 * s), int(cy + 3 * s), int(3 * s), int(4 * s), kGold);
        v.hline(int(cx - 20 * s), int(cy + 12 * s), int(40 * s), kInk);
        break;
    }
    case 3: {   // engineering: pick and spade crossed
        thickLine(v, {cx - 14 * s, cy + 14 * s}, {cx + 10 * s, cy - 10 * s}, 2.6 * s, kUmber);
        std::vector<P> head;
        for (int a = 0; a <= 10; ++a) {
            double t = -M_PI * 0.45 + a * M_PI * 0.9 / 10;
            head.push_back({cx + 10 * s + 14 * s * std::sin(t) * 0.7 - 2 * s, cy - 10 * s - 14 * s * std::cos(t) * 0.35 + 6 * s});
        }
        for (size_t i = 0; i + 1 < head.size(); ++i) thickLine(v, head[i], head[i + 1], 3 * s, 213);
        thickLine(v, {cx + 14 * s, cy + 14 * s}, {cx - 6 * s, cy - 6 * s}, 2.6 * s, kUmber);
        fillPolygon(v, {{cx - 6 * s, cy - 6 * s}, {cx - 15 * s, cy - 9 * s}, {cx - 16 * s, cy - 16 * s}, {cx - 9 * s, cy - 15 * s}}, kInk);
        fillPolygon(v, {{cx - 6.5 * s, cy - 7 * s}, {cx - 14 * s, cy - 9.5 * s}, {cx - 15 * s, cy - 15 * s}, {cx - 9.5 * s, cy - 14 * s}}, 217);
        v.hline(int(cx + 11 * s), int(cy + 15 * s), int(7 * s), kInk);
        break;
    }
    case 4: {   // pace and intelligence: an hourglass beside a spyglass
        double x = cx - 8 * s;
        v.fillRect(int(x - 9 * s), int(cy - 15 * s), int(18 * s), int(3 * s), 35);
        v.fillRect(int(x - 9 * s), int(cy + 12 * s), int(18 * s), int(3 * s), 35);
        fillPolygon(v, {{x - 7 * s, cy - 12 * s}, {x + 7 * s, cy - 12 * s}, {x + 1 * s, cy}, {x + 7 * s, cy + 12 * s}, {x - 7 * s, cy + 12 * s}, {x - 1 * s, cy}}, kInk);
        fillPolygon(v, {{x - 6 * s, cy - 11 * s}, {x + 6 * s, cy - 11 * s}, {x + 0.5 * s, cy}, {x + 6 * s, cy + 11 * s}, {x - 6 * s, cy + 11 * s}, {x - 0.5 * s, cy}}, kCream);
        fillPolygon(v, {{x - 3 * s, cy - 5 * s}, {x + 3 * s, cy - 5 * s}, {x, cy}}, kGold);
        fillPolygon(v, {{x, cy + 4 * s}, {x + 5 * s, cy + 11 * s}, {x - 5 * s, cy + 11 * s}}, kGold);
        v.vline(int(x), int(cy), int(11 * s), kGold);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 20 * s, cy - 8 * s}, 6 * s, kInk);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 20 * s, cy - 8 * s}, 4 * s, kGold);
        thickLine(v, {cx + 2 * s, cy + 10 * s}, {cx + 10 * s, cy + 2 * s}, 4 * s, 35);
        break;
    }
    case 5: {   // fatigue and morale: a marching boot
        fillPolygon(v, {{cx - 8 * s, cy - 16 * s}, {cx + 4 * s, cy - 16 * s}, {cx + 4 * s, cy + 2 * s}, {cx + 17 * s, cy + 6 * s}, {cx + 18 * s, cy + 13 * s}, {cx - 10 * s, cy + 13 * s}, {cx - 10 * s, cy + 4 * s}}, kInk);
        fillPolygon(v, {{cx - 7 * s, cy - 15 * s}, {cx + 3 * s, cy - 15 * s}, {cx + 3 * s, cy + 3 * s}, {cx + 16 * s, cy + 7 * s}, {cx + 17 * s, cy + 10 * s}, {cx - 9 * s, cy + 10 * s}, {cx - 9 * s, cy + 4 * s}}, 35);
        v.hline(int(cx - 7 * s), int(cy - 12 * s), int(10 * s), 37);
        for (int i = 0; i < 3; ++i) v.putPixel(Point(int(cx - 14 * s - i * 4 * s), int(cy + 12 * s - i * 2 * s)), kTan);
        for (int i = 0; i < 3; ++i) v.hline(int(cx - 20 * s + i * 2 * s), int(cy - 8 * s + i * 6 * s), int(6 * s), kTan);
        break;
    }
    case 6: {   // movement: a road winding to the horizon past a milestone
        fillPolygon(v, {{cx - 16 * s, cy + 14 * s}, {cx + 4 * s, cy + 14 * s}, {cx + 2 * s, cy - 12 * s}, {cx, cy - 12 * s}}, kTan);
        line(v, int(cx - 16 * s), int(cy + 14 * s), int(cx), int(cy - 12 * s), kInk);
        line(v, int(cx + 4 * s), int(cy + 14 * s), int(cx + 2 * s), int(cy - 12 * s), kInk);
        for (int i = 0; i < 4; ++i) v.vline(int(cx - 5 * s + i * 1.2 * s), int(cy + 10 * s - i * 7 * s), int(3 * s), kCream);
        line(v, int(cx - 22 * s), int(cy - 12 * s), int(cx + 22 * s), int(cy - 12 * s), 68);
        for (int i = 0; i < 3; ++i) disc(v, cx - 16 * s + i * 5 * s, cy - 14 * s, 3 * s, 67);
        v.fillRect(int(cx + 11 * s), int(cy + 1 * s), int(8 * s), int(13 * s), kInk);
        v.fillRect(int(cx + 12 * s), int(cy + 2 * s), int(6 * s), int(11 * s), 91);
        disc(v, cx + 15 * s, cy + 2 * s, 4 * s, kInk);
        disc(v, cx + 15 * s, cy + 2 * s, 3 * s, 91);
        break;
    }
    case 7: {   // command: a bugle
        std::vector<P> tube;
        for (int a = 0; a <= 20; ++a) {
            double t = a * 2 * M_PI / 20;
            tube.push_back({cx + 2 * s + 11 * s * std::cos(t), cy - 1 * s + 7 * s * std::sin(t)});
        }
        for (size_t i = 0; i + 1 < tube.size(); ++i) thickLine(v, tube[i], tube[i + 1], 3.4 * s, kInk);
        for (size_t i = 0; i + 1 < tube.size(); ++i) thickLine(v, tube[i], tube[i + 1], 2 * s, kGold);
        fillPolygon(v, {{cx + 8 * s, cy + 5 * s}, {cx + 22 * s, cy + 12 * s}, {cx + 22 * s, cy - 2 * s}}, kInk);
        fillPolygon(v, {{cx + 9 * s, cy + 5 * s}, {cx + 21 * s, cy + 10.5 * s}, {cx + 21 * s, cy - 0.5 * s}}, kGold);
        thickLine(v, {cx - 20 * s, cy + 6 * s}, {cx + 8 * s, cy + 5 * s}, 3 * s, kInk);
        thickLine(v, {cx - 20 * s, cy + 6 * s}, {cx + 8 * s, cy + 5 * s}, 1.6 * s, kGold);
        v.fillRect(int(cx - 22 * s), int(cy + 4 * s), int(3 * s), int(5 * s), kInk);
        thickLine(v, {cx - 6 * s, cy + 8 * s}, {cx - 2 * s, cy + 15 * s}, 2 * s, kRed);
        break;
    }
    default: {   // victory: a laurel wreath round a star
        for (int side : {-1, 1})
            for (int i = 0; i < 7; ++i) {
                double t = M_PI * (0.15 + i * 0.11);
                double x = cx + side * 14 * s * std::sin(t), y = cy + 14 * s * std::cos(t) * -1;
                std::vector<P> leaf;
                for (int a = 0; a < 12; ++a) {
                    double u = a * M_PI / 6;
                    double lx = 2 * s * std::cos(u), ly = 4 * s * std::sin(u);
                    double ang = side * t;
                    leaf.push_back({x + lx * std::cos(ang) - ly * std::sin(ang), y + lx * std::sin(ang) + ly * std::cos(ang)});
                }
                fillPolygon(v, leaf, i % 2 ? 70 : 68);
            }
        star(v, cx, cy, 9 * s, kInk);
        star(v, cx, cy, 7.5 * s, kGold);
        thickLine(v, {cx - 4 * s, cy + 14 * s}, {cx + 4 * s, cy + 14 * s}, 2.5 * s, kRed);
    }
    }
}

void cannon(Viewport& v, double cx, double cy, double s, bool right = true) {
    double d = right ? 1 : -1;
    thickLine(v, {cx - d * 14 * s, cy + 3 * s}, {cx + d * 16 * s, cy - 7 * s}, 6 * s, kInk);
    thickLine(v, {cx - d * 14 * s, cy + 3 * s}, {cx + d * 16 * s, cy - 7 * s}, 4 * s, 213);
    disc(v, cx - d * 15 * s, cy + 3.5 * s, 3 * s, kInk);
    thickLine(v, {cx - d * 4 * s, cy + 4 * s}, {cx - d * 22 * s, cy + 12 * s}, 3 * s, kUmber);
    disc(v, cx, cy + 5 * s, 8 * s, kInk);
    disc(v, cx, cy + 5 * s, 6.5 * s, 36);
    disc(v, cx, cy + 5 * s, 2 * s, kInk);
    for (int i = 0; i < 6; ++i) line(v, int(cx), int(cy + 5 * s), int(cx + 6.5 * s * std::cos(i * M_PI / 3)), int(cy + 5 * s + 6.5 * s * std::sin(i * M_PI / 3)), kInk);
}

void iconTrain(Viewport& v, double cx, double cy, double s) {
    v.fillRect(int(cx - 18 * s), int(cy - 4 * s), int(22 * s), int(10 * s), kInk);
    v.fillRect(int(cx + 4 * s), int(cy - 12 * s), int(12 * s), int(18 * s), kInk);
    v.fillRect(int(cx + 5 * s), int(cy - 11 * s), int(10 * s), int(6 * s), kGold);
    fillPolygon(v, {{cx - 20 * s, cy - 12 * s}, {cx - 12 * s, cy - 12 * s}, {cx - 14 * s, cy - 4 * s}, {cx - 18 * s, cy - 4 * s}}, kInk);
    fillPolygon(v, {{cx - 22 * s, cy + 8 * s}, {cx - 18 * s, cy + 2 * s}, {cx - 18 * s, cy + 8 * s}}, kRed);
    for (double x : {-12.0, -4.0}) disc(v, cx + x * s, cy + 8 * s, 3 * s, kInk);
    disc(v, cx + 10 * s, cy + 6 * s, 6 * s, kInk);
    disc(v, cx + 10 * s, cy + 6 * s, 4 * s, kRed);
    v.hline(int(cx - 24 * s), int(cy + 12 * s), int(48 * s), kInk);
    for (int i = 0; i < 3; ++i) disc(v, cx - 16 * s - i * 3 * s, cy - 15 * s - i * 3 * s, (2 + i) * s, 246);
}

void iconBoat(Viewport& v, double cx, double cy, double s) {
    fillPolygon(v, {{cx - 22 * s, cy}, {cx + 22 * s, cy}, {cx + 16 * s, cy + 9 * s}, {cx - 18 * s, cy + 9 * s}}, kInk);
    v.fillRect(int(cx - 12 * s), int(cy - 7 * s), int(18 * s), int(7 * s), kTan);
    v.rectangle(int(cx - 12 * s), int(cy - 7 * s), int(18 * s), int(7 * s), kInk);
    v.fillRect(int(cx - 2 * s), int(cy - 18 * s), int(5 * s), int(12 * s), kInk);
    for (int i = 0; i < 3; ++i) disc(v, cx + 2 * s + i * 4 * s, cy - 20 * s - i * 3 * s, (2 + i) * s, 246);
    disc(v, cx + 10 * s, cy - 2 * s, 7 * s, kInk);
    disc(v, cx + 10 * s, cy - 2 * s, 5.5 * s, kRed);
    for (int i = 0; i < 3; ++i)
        for (double x = -24; x < 24; x += 1) v.putPixel(Point(int(cx + x * s), int(cy + (11 + i * 3) * s + std::sin(x * 0.5 + i) * 1.2)), kBlue);
}

void iconFort(Viewport& v, double cx, double cy, double s, int level) {
    int n = std::max(1, level);
    double w = 14 + 8.0 * n;
    v.fillRect(int(cx - w / 2 * s), int(cy - 4 * s), int(w * s), int(14 * s), kInk);
    v.fillRect(int(cx - w / 2 * s + 1), int(cy - 3 * s), int(w * s - 2), int(12 * s), 217);
    for (double x = cx - w / 2 * s; x < cx + w / 2 * s - 2; x += 6 * s) v.fillRect(int(x), int(cy - 8 * s), int(3 * s), int(5 * s), kInk);
    hatch(v, int(cx - w / 2 * s), int(cy - 3 * s), int(w * s), int(12 * s), 217, 214, 3);
    staffFlag(v, cx, cy - 22 * s, 12, 7, false);
}

// ---------------------------------------------------------------------------------------------
// Sprites.

struct Built {
    kit::SpriteSource src;
    std::string name;
};

std::vector<Built> sprites;

// A sprite drawn on a fresh image (all key colour 0) by a function.
void add(int number, const char* name, int w, int h, const std::function<void(Image&, Viewport&)>& draw, int hotX = 0, int hotY = 0) {
    if (int(sprites.size()) <= number) sprites.resize(size_t(number) + 1);
    Image image(w, h);
    Viewport v(&image, Box());
    v.clear(0);
    draw(image, v);
    kit::SpriteSource& s = sprites[size_t(number)].src;
    s.width = w;
    s.height = h;
    s.pixels.assign(image.pixels, image.pixels + w * h);
    s.compress = true;
    s.hotSpotX = int16_t(hotX);
    s.hotSpotY = int16_t(hotY);
    sprites[size_t(number)].name = name;
}

// A large picture button: the plate, an icon in an oval vignette, the label below.
void pictureButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale = 1.0, int labelRoom = 24) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    int iconH = h - labelRoom - 10;
    // The vignette: an oval window in cream, hatched at its rim like an engraving.
    double cx = w / 2.0, cy = 7 + iconH / 2.0, rx = w / 2.0 - 12, ry = iconH / 2.0 - 1;
    std::vector<P> oval;
    for (int a = 0; a < 48; ++a) oval.push_back({cx + (rx + 1) * std::cos(a * M_PI / 24), cy + (ry + 1) * std::sin(a * M_PI / 24)});
    fillPolygon(v, oval, kBevelDark);
    oval.clear();
    for (int a = 0; a < 48; ++a) oval.push_back({cx + rx * std::cos(a * M_PI / 24), cy + ry * std::sin(a * M_PI / 24)});
    fillPolygon(v, oval, kCream);
    for (int y = int(cy - ry); y <= int(cy + ry); ++y)
        for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d < 1 && d > 0.62 && (y % 3) == 0 && dy < 0.4) v.putPixel(Point(x, y), 30);
            if (d < 1 && d > 0.75 && (y % 2) == 0 && dy >= 0.4) v.putPixel(Point(x, y), 28);
        }
    icon(v, cx, cy, scale);
    // The label on a small ribbon.
    int ly = h - labelRoom - 5;
    v.fillRect(8, ly, w - 16, labelRoom - 2, kBevelLight);
    v.bevel(8, ly, w - 16, labelRoom - 2, kWhite, kTan);
    v.hline(12, ly + labelRoom - 5, w - 24, kTan);
    int font = fittingFont({7, 4, 1}, label, w - 20);
    text(image, Box(8, ly, w - 16, labelRoom - 3), font, kInk, label);
}

// A flat wide button of the side panels (122 x 53 and the like): plate, icon at the left,
// label at the right.
void panelButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale = 0.7) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    int iconW = icon ? std::min(34, w / 2 - 4) : 0;
    if (icon) {
        v.fillRect(7, 7, iconW, h - 14, kCream);
        v.rectangle(7, 7, iconW, h - 14, kBevelDark);
        Viewport iv(&image, Box(8, 8, iconW - 2, h - 16));
        icon(iv, (iconW - 2) / 2.0, (h - 16) / 2.0, scale);
    }
    int tx = 8 + iconW, tw = w - tx - 7;
    int font = fittingWrappedFont({7, 4, 1, 5}, label, tw - 2, h - 14);
    Viewport tv(&image, Box(tx, 7, tw, h - 14));
    TextStyle style(&tv, font);
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextWordWrap;
    style.drawText(label);
}

// A small square icon button of the order menu and the like (57 x 53).
void iconButton(Image& image, Viewport& v, const char* caption, const Icon& icon, double scale = 0.6) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    v.fillRect(7, 7, w - 14, h - 24, kCream);
    v.rectangle(7, 7, w - 14, h - 24, kBevelDark);
    if (icon) {
        Viewport iv(&image, Box(8, 8, w - 16, h - 26));
        icon(iv, (w - 16) / 2.0, (h - 26) / 2.0, scale);
    }
    int font = fittingFont({5, 0}, caption, w - 12);
    text(image, Box(6, h - 17, w - 12, 11), font, kInk, caption);
}

// Arrow icons for the orders: forward, hold, back.
void orderIcon(Viewport& v, double cx, double cy, double s, int order) {
    int category = order / 3, strength = order % 3;
    uint8_t colour = category == 0 ? kBlue : category == 1 ? 70 : kRed;
    if (category == 1) {
        // Hold: a breastwork whose height grows with the order.
        for (int i = 0; i <= strength; ++i) {
            double y = cy + 8 * s - i * 7 * s;
            v.fillRect(int(cx - (18 - i * 3) * s), int(y), int((36 - i * 6) * s), int(6 * s), kInk);
            v.fillRect(int(cx - (18 - i * 3) * s + 1), int(y + 1), int((36 - i * 6) * s - 2), int(6 * s - 2), colour);
        }
        return;
    }
    double d = category == 0 ? -1 : 1;   // forward points up, back points down
    for (int i = 0; i <= strength; ++i) {
        double y = cy + d * (-10 * s + i * 8 * s);
        std::vector<P> head = {{cx - 16 * s, y - d * 6 * s}, {cx, y + d * 6 * s}, {cx + 16 * s, y - d * 6 * s}, {cx + 16 * s, y - d * 11 * s}, {cx, y + d * 1 * s}, {cx - 16 * s, y - d * 11 * s}};
        fillPolygon(v, head, kInk);
        for (P& p : head) p.x = cx + (p.x - cx) * 0.85, p.y = y + (p.y - y) * 0.75;
        fillPolygon(v, head, colour);
    }
}

void makeFrontButtons() {
    add(0, "new campaign", 120, 105, [](Image& i, Viewport& v) { pictureButton(i, v, "Campaign", iconCampaign, 1.2); });
    add(1, "new battle", 120, 105, [](Image& i, Viewport& v) { pictureButton(i, v, "Battle", iconSabres, 1.15); });
    add(2, "one player", 120, 105, [](Image& i, Viewport& v) { pictureButton(i, v, "One Player", iconOnePlayer, 1.2); });
    add(3, "two players", 120, 105, [](Image& i, Viewport& v) { pictureButton(i, v, "Two Players", iconTwoPlayers, 1.1); });
    add(4, "side 1", 120, 105, [](Image& i, Viewport& v) {
        pictureButton(i, v, "The Union", [](Viewport& vv, double cx, double cy, double) { staffFlag(vv, cx - 22, cy - 17, 44, 28, false); });
    });
    add(5, "side 2", 120, 105, [](Image& i, Viewport& v) {
        pictureButton(i, v, "Confederacy", [](Viewport& vv, double cx, double cy, double) { staffFlag(vv, cx - 22, cy - 17, 44, 28, true); });
    });
    add(6, "load game", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Load Game", [](Viewport& vv, double x, double y, double s) { iconLedger(vv, x, y, s, false); }, 1.15); });
    add(7, "save game", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Save Game", [](Viewport& vv, double x, double y, double s) { iconLedger(vv, x, y, s, true); }, 1.15); });
    add(8, "encyclopedia", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Encyclopedia", iconBooks, 1.15); });
    add(9, "quit", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Quit", iconDoor, 1.2); });
    add(10, "exit", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Back", iconBackArrow, 1.2); });
    add(11, "options", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Options", iconMusic, 1.2); });
    add(12, "start", 123, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Begin", iconDrum, 1.2); });
    add(13, "confirm orders", 113, 105, [](Image& i, Viewport& v) { pictureButton(i, v, "Confirm", iconDrum, 1.15); });
    add(15, "exit, German", 129, 107, [](Image& i, Viewport& v) { pictureButton(i, v, "Zur\xFC" "ck", iconBackArrow, 1.2); });
    add(16, "info", 120, 48, [](Image& i, Viewport& v) {
        plate(v, 0, 0, v.w, v.h);
        iconInfo(v, 24, v.h / 2.0, 1.0);
        text(i, Box(40, 6, v.w - 46, v.h - 12), 7, kInk, "About\rthe Game");
    });
}

const char* const presetNames[5] = {"Recruit", "Volunteer", "Regular", "Veteran", "General"};
const char* const settingNames[9] = {"Supplies", "Attrition", "Production", "Engineering", "Pace", "Fatigue", "Movement", "Command", "Victory"};

void makeRealism() {
    for (int level = 0; level < 5; ++level)
        add(17 + level, "preset", 123, 75, [level](Image& i, Viewport& v) {
            plate(v, 0, 0, v.w, v.h);
            text(i, Box(6, 6, v.w - 12, 18), 7, kInk, presetNames[level]);
            v.hline(14, 24, v.w - 28, kBevelDark);
            diamond(v, v.w / 2, 24, 2, kRed);
            v.fillRect(9, 28, 44, 38, kCream);
            v.rectangle(9, 28, 44, 38, kBevelDark);
            Viewport iv(&i, Box(10, 29, 42, 36));
            insignia(iv, 21, 18, 0.85, level);
            char buf[32];
            snprintf(buf, sizeof buf, "All at %d", level);
            text(i, Box(56, 30, v.w - 62, 14), 1, kSepia, buf);
            for (int k = 0; k < 5; ++k) {
                star(v, 63 + k * 11, 55, 5.5, kInk);
                star(v, 63 + k * 11, 55, 4.2, k <= level ? kGold : kTan);
            }
        });
    // The value of a setting, shown under its picture: five stars, as many lit as the level + 1.
    for (int level = 0; level < 5; ++level)
        add(27 + level, "setting level", 113, 53, [level](Image& i, Viewport& v) {
            v.fillRect(0, 0, v.w, v.h, kDeep);
            parchment(v, 2, 0, v.w - 4, v.h - 2, kBevelLight, 243);
            v.rectangle(0, 0, v.w, v.h, kInk);
            v.hline(1, 0, v.w - 2, kBevelDark);
            v.bevel(1, 1, v.w - 2, v.h - 2, kWhite, kPanelDark);
            for (int k = 0; k < 5; ++k) {
                star(v, 20 + k * 18, 17, 7.5, kInk);
                star(v, 20 + k * 18, 17, 6, k <= level ? kGold : kTan);
            }
            char buf[40];
            snprintf(buf, sizeof buf, "%d  %s", level, presetNames[level]);
            text(i, Box(4, 29, v.w - 8, 18), 7, kInk, buf);
        });
    for (int setting = 0; setting < 9; ++setting)
        add(37 + setting, "setting", 113, 53, [setting](Image& i, Viewport& v) {
            plate(v, 0, 0, v.w, v.h + 6);   // open at the bottom, where the level joins it
            text(i, Box(6, 5, v.w - 12, 17), 7, kInk, settingNames[setting]);
            v.fillRect(8, 22, v.w - 16, v.h - 24, kCream);
            v.rectangle(8, 22, v.w - 16, v.h - 22, kBevelDark);
            for (int side : {-1, 1}) diamond(v, v.w / 2 + side * 40, 37, 2, kBevelDark);
            Viewport iv(&i, Box(v.w / 2 - 30, 23, 60, v.h - 23));
            iconSetting(iv, 30, (v.h - 23) / 2.0 + 1, 0.74, setting);
        });
}

// The clock: 183 the face, 184-187 the sky by hour, seen through a window above the centre.
constexpr int kClockX = 65, kClockY = 63, kDialR = 42;
// The sky shows through an arched window above the centre: 49 x 19 at (41, 28) of the face,
// the sprites being drawn with their hot spot at (65, 60).
constexpr int kSkyW = 49, kSkyH = 19, kSkyHotX = 24, kSkyHotY = 32;

bool insideArch(int x, int y) {
    double dx = (x + 0.5 - kSkyW / 2.0) / (kSkyW / 2.0), dy = (y + 0.5 - kSkyH) / double(kSkyH);
    return dx * dx + dy * dy <= 1.0;
}

void makeClock() {
    add(183, "clock face", 129, 107, [](Image&, Viewport& v) {
        plate(v, 0, 0, v.w, v.h);
        // A dark recess with the brass bezel and the cream dial in it.
        v.fillRect(17, 6, 96, 96, kDeep);
        v.rectangle(17, 6, 96, 96, kInk);
        disc(v, kClockX, kClockY, kDialR + 1, kInk);
        disc(v, kClockX, kClockY, kDialR, kGold);
        hatch(v, 0, 0, v.w, v.h, kGold, 173, 3);
        disc(v, kClockX, kClockY, kDialR - 4, kInk);
        disc(v, kClockX, kClockY, kDialR - 5, kCream);
        // Corner rosettes of the recess.
        for (int px : {22, 107})
            for (int py : {11, 96}) diamond(v, px, py, 3, kGold);
        // Hour marks: bold at the quarters.
        for (int hr = 0; hr < 12; ++hr) {
            double t = hr * M_PI / 6;
            double r0 = hr % 3 ? kDialR - 9 : kDialR - 12, r1 = kDialR - 6;
            P a = {kClockX + 0.5 + r0 * std::sin(t), kClockY + 0.5 - r0 * std::cos(t)}, b = {kClockX + 0.5 + r1 * std::sin(t), kClockY + 0.5 - r1 * std::cos(t)};
            thickLine(v, a, b, hr % 3 ? 1.2 : 2.4, kInk);
        }
        for (int m = 0; m < 60; ++m) {
            double t = m * M_PI / 30;
            v.putPixel(Point(int(kClockX + 0.5 + (kDialR - 7) * std::sin(t)), int(kClockY + 0.5 - (kDialR - 7) * std::cos(t))), kBevelDark);
        }
        // The sky window above the centre, framed; the sky sprites fill it.
        for (int y = -2; y <= kSkyH; ++y)
            for (int x = -2; x <= kSkyW + 1; ++x) {
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx)
                        if (x + dx >= 0 && x + dx < kSkyW && y + dy >= 0 && y + dy < kSkyH && insideArch(x + dx, y + dy)) near = true;
                if (near) v.putPixel(Point(65 - kSkyHotX + x, 60 - kSkyHotY + y), y >= kSkyH ? kGold : kInk);
            }
        // The date plate below the centre: (43, 66) 45 x 6 with a margin.
        v.fillRect(41, 65, 49, 9, kInk);
        v.fillRect(42, 66, 47, 7, kBevelLight);
        diamond(v, kClockX, kClockY + 29, 2, kRed);
    });
    struct Sky {
        const char* name;
        std::vector<uint8_t> bands;   // colours from the top of the window down
        int body;                     // 0 sun high, 1 sun low at the right, 2 moon and stars, 3 sun low at the left
    } skies[4] = {{"sky, day", {62, 62, 63, 63, 63, 110, 111, 111}, 0},
                  {"sky, evening", {98, 99, 101, 102, 43, 23, 56, 23}, 1},
                  {"sky, night", {96, 96, 96, 97, 97, 98, 98, 99}, 2},
                  {"sky, dawn", {99, 102, 104, 62, 110, 43, 47, 31}, 3}};
    for (int k = 0; k < 4; ++k) {
        Sky sky = skies[k];
        add(184 + k, sky.name, kSkyW, kSkyH, [sky](Image&, Viewport& v) {
            for (int y = 0; y < kSkyH; ++y) {
                size_t band = size_t(y) * sky.bands.size() / kSkyH;
                v.hline(0, y, kSkyW, sky.bands[band]);
                // Dither the band edges a little, as an engraver would blend them.
                if (band + 1 < sky.bands.size() && (size_t(y + 1) * sky.bands.size() / kSkyH) != band)
                    for (int x = y % 2; x < kSkyW; x += 2) v.putPixel(Point(x, y), sky.bands[band + 1]);
            }
            if (sky.body == 0) {
                disc(v, 30, 8, 4.5, kGold);
                disc(v, 30, 8, 3.5, 47);
                for (int i = 0; i < 3; ++i) disc(v, 9 + i * 4, 13 - (i % 2) * 2, 3, kWhite);
            } else if (sky.body == 1 || sky.body == 3) {
                double x = sky.body == 1 ? 34 : 14;
                disc(v, x, 15, 5, sky.body == 1 ? kBrightRed : 23);
                disc(v, x, 15, 3.5, sky.body == 1 ? 23 : kGold);
            } else {
                disc(v, 31, 8, 4.5, kCream);
                disc(v, 33, 6, 4, 97);
                for (auto [x, y] : {std::pair{8, 11}, {14, 7}, {21, 4}, {40, 12}, {12, 14}, {25, 10}, {37, 5}}) v.putPixel(Point(x, y), kWhite);
            }
            // Hills along the bottom of the window.
            for (int x = 0; x < kSkyW; ++x) {
                int top = kSkyH - 4 - int(std::lround(2 + 2 * std::sin(x * 0.21) + std::sin(x * 0.57)));
                uint8_t c = sky.body == 2 ? 64 : sky.body == 0 ? 69 : 66;
                v.vline(x, top, kSkyH - top, c);
            }
            for (int y = 0; y < kSkyH; ++y)
                for (int x = 0; x < kSkyW; ++x)
                    if (!insideArch(x, y)) v.putPixel(Point(x, y), 0);
        }, kSkyHotX, kSkyHotY);
    }
}

// Side-panel backdrops and emblem, the victory gauge's flags.
void tileSprite(int number, const char* name, uint8_t ground, uint8_t light, uint8_t dark) {
    add(number, name, 32, 32, [=](Image&, Viewport& v) {
        v.clear(ground);
        // A woven cloth: faint diagonal twill with a small diamond every tile.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (((x + y) % 4) == 0) v.putPixel(Point(x, y), light);
                else if (((x - y + 32) % 8) == 0 && (y % 2) == 0) v.putPixel(Point(x, y), dark);
        diamond(v, 16, 16, 2, dark);
        v.putPixel(Point(16, 16), light);
    });
}

void makePanels() {
    tileSprite(192, "backdrop, side 1", 110, 111, 107);
    tileSprite(193, "backdrop, side 2", 13, 14, 11);
    tileSprite(189, "backdrop, no owner", 27, 28, 25);
    add(194, "emblem", 64, 60, [](Image&, Viewport& v) {
        // A medallion with crossed sabres in a laurel wreath: the same for both sides.
        disc(v, 32, 30, 29, kInk);
        disc(v, 32, 30, 27.5, kGold);
        hatch(v, 0, 0, 64, 60, kGold, 173, 2);
        disc(v, 32, 30, 24, kInk);
        disc(v, 32, 30, 23, kCream);
        for (int side : {-1, 1})
            for (int i = 0; i < 8; ++i) {
                double t = M_PI * (0.2 + i * 0.09), x = 32 + side * 19 * std::sin(t), y = 30 - 19 * std::cos(t);
                double ang = side * t;
                std::vector<P> leaf;
                for (int a = 0; a < 12; ++a) {
                    double u = a * M_PI / 6, lx = 1.8 * std::cos(u), ly = 3.6 * std::sin(u);
                    leaf.push_back({x + lx * std::cos(ang) - ly * std::sin(ang), y + lx * std::sin(ang) + ly * std::cos(ang)});
                }
                fillPolygon(v, leaf, i % 2 ? 70 : 68);
            }
        iconSabres(v, 32, 33, 0.8);
    });
    add(195, "victory flag, side 1", 18, 12, [](Image&, Viewport& v) { flagUnion(v, 0, 0, 18, 12); });
    add(196, "victory flag, side 2", 18, 12, [](Image&, Viewport& v) { flagConfederate(v, 0, 0, 18, 12); });
    add(188, "info panel background", 122, 312, [](Image&, Viewport& v) {
        parchment(v, 0, 0, v.w, v.h);
        v.bevel(0, 0, v.w, v.h, kCream, kPanelDark);
        v.rectangle(3, 3, v.w - 6, v.h - 6, kBevelDark);
        v.hline(8, 57, v.w - 16, kBevelDark);
        v.hline(8, 226, v.w - 16, kBevelDark);
        v.hline(8, 283, v.w - 16, kBevelDark);
        diamond(v, v.w / 2, 57, 2, kRed);
        diamond(v, v.w / 2, 226, 2, kRed);
        diamond(v, v.w / 2, 283, 2, kRed);
    });
}

void makeCampaign() {
    add(51, "mode", 122, 53, [](Image& i, Viewport& v) { panelButton(i, v, "Units / Cities", iconCampaign, 0.75); });
    add(52, "organisation", 122, 53, [](Image& i, Viewport& v) { panelButton(i, v, "Order of Battle", iconTwoPlayers, 0.7); });
    add(53, "zoom", 122, 53, [](Image& i, Viewport& v) {
        panelButton(i, v, "Zoom", [](Viewport& vv, double cx, double cy, double s) {
            disc(vv, cx - 3 * s, cy - 3 * s, 12 * s, kInk);
            disc(vv, cx - 3 * s, cy - 3 * s, 9.5 * s, 62);
            thickLine(vv, {cx + 5 * s, cy + 5 * s}, {cx + 16 * s, cy + 16 * s}, 5 * s, kUmber);
        });
    });
    add(65, "back", 122, 53, [](Image& i, Viewport& v) { panelButton(i, v, "Back", iconBackArrow, 0.75); });
    add(66, "auto resolve", 122, 53, [](Image& i, Viewport& v) { panelButton(i, v, "Resolve", iconSabres, 0.7); });
    const char* orders[9] = {"March", "Advance", "Attack", "Hold", "Defend", "Entrench", "Fall back", "Withdraw", "Retreat"};
    const int wide[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    for (int t = 0; t < 9; ++t) {
        const char* name = orders[t];
        add(54 + t, "order menu", wide[t] ? 113 : 57, wide[t] ? 52 : 53, [name, t](Image& i, Viewport& v) {
            iconButton(i, v, name, [t](Viewport& vv, double cx, double cy, double s) { orderIcon(vv, cx, cy, s, t); }, 0.65);
        });
        add(112 + t, "order", 57, 53, [name, t](Image& i, Viewport& v) {
            iconButton(i, v, name, [t](Viewport& vv, double cx, double cy, double s) { orderIcon(vv, cx, cy, s, t); }, 0.65);
        });
    }
    add(63, "by rail", 57, 53, [](Image& i, Viewport& v) { iconButton(i, v, "By rail", iconTrain, 0.6); });
    add(64, "by water", 57, 53, [](Image& i, Viewport& v) { iconButton(i, v, "By water", iconBoat, 0.6); });

    // Pictures of places, 57 x 54: cities by production kind and size, then plain facilities.
    auto townPicture = [](Viewport& v, int kind, int size) {
        v.fillRect(0, 0, v.w, v.h, kInk);
        for (int y = 1; y < v.h - 1; ++y) v.hline(1, y, v.w - 2, uint8_t(y < 30 ? 126 - y / 3 : 72 - (y - 30) / 6));
        int houses = 2 + size * 2;
        for (int k = 0; k < houses; ++k) {
            int hx = 4 + (k * 47) / houses, hw = 8 + (k % 3) * 2, hh = 10 + ((k * 7) % 5) * 2 + size * 2;
            int base = 44 - (k % 2) * 3;
            v.fillRect(hx, base - hh, hw, hh, kInk);
            v.fillRect(hx + 1, base - hh + 1, hw - 2, hh - 1, uint8_t(kind == 2 ? 19 : kind == 1 ? 213 : 45));
            for (int wy = base - hh + 3; wy < base - 2; wy += 4) v.putPixel(Point(hx + hw / 2, wy), kGold);
            fillPolygon(v, {{double(hx - 1), double(base - hh)}, {hx + hw / 2.0, double(base - hh - 5)}, {double(hx + hw + 1), double(base - hh)}}, kInk);
        }
        if (kind == 1) {   // a factory town: chimneys
            v.fillRect(40, 10, 4, 26, kInk);
            for (int k = 0; k < 3; ++k) disc(v, 44 + k * 3, 8 - k * 2, 2 + k * 0.5, 246);
        }
        if (kind == 3) {   // a port: masts over the water
            v.fillRect(1, 44, v.w - 2, v.h - 45, 185);
            v.vline(44, 24, 20, kInk);
            v.hline(40, 30, 9, kInk);
        }
        v.fillRect(1, 45, v.w - 2, 1, kInk);
    };
    const char* kinds[4] = {"farm town", "mill town", "foundry town", "port"};
    for (int kind = 0; kind < 3; ++kind)
        for (int size = 0; size < 4; ++size)
            add(67 + kind * 4 + size, kinds[kind], 57, 54, [=](Image&, Viewport& v) { townPicture(v, kind == 2 ? 3 : kind, size); });
    add(79, "capital", 57, 54, [=](Image&, Viewport& v) {
        townPicture(v, 0, 3);
        disc(v, 28, 22, 10, kInk);
        disc(v, 28, 22, 9, kWhite);
        v.fillRect(17, 22, 23, 16, kInk);
        v.fillRect(18, 22, 21, 15, kWhite);
        for (int x = 20; x < 38; x += 4) v.vline(x, 25, 12, kTan);
        v.vline(28, 8, 5, kInk);
    });
    add(80, "railway station", 57, 54, [](Image&, Viewport& v) {
        v.fillRect(0, 0, v.w, v.h, kCream);
        v.rectangle(0, 0, v.w, v.h, kInk);
        iconTrain(v, 28, 26, 0.9);
    });
    add(81, "fort", 57, 54, [](Image&, Viewport& v) {
        v.fillRect(0, 0, v.w, v.h, kCream);
        v.rectangle(0, 0, v.w, v.h, kInk);
        iconFort(v, 28, 32, 0.9, 2);
    });
    add(82, "landing", 57, 54, [](Image&, Viewport& v) {
        v.fillRect(0, 0, v.w, v.h, kCream);
        v.rectangle(0, 0, v.w, v.h, kInk);
        iconBoat(v, 28, 26, 0.9);
    });
    add(83, "shipyard", 57, 54, [](Image&, Viewport& v) {
        v.fillRect(0, 0, v.w, v.h, kCream);
        v.rectangle(0, 0, v.w, v.h, kInk);
        iconBoat(v, 28, 26, 0.9);
        for (int x = 8; x < 50; x += 8) line(v, x, 44, x + 4, 30, kUmber);
    });
    // Facility buttons of the place panel, 57 x 28.
    struct Fac {
        int number;
        const char* label;
        Icon icon;
    };
    // Pictures only: the hint line names them. The rail button keeps a plate at (38, 4)
    // 17 x 11 for the station number.
    auto small = [](Image& i, Viewport& v, const char* label, const Icon& icon) {
        plate(v, 0, 0, v.w, v.h);
        bool rail = strcmp(label, "Rail") == 0;
        int iw = rail ? 34 : v.w - 8;
        v.fillRect(4, 4, iw, v.h - 9, kCream);
        Viewport iv(&i, Box(4, 4, iw, v.h - 9));
        icon(iv, iw / 2.0, (v.h - 9) / 2.0, 0.42);
        if (rail) {
            v.fillRect(37, 3, 19, 13, kInk);
            v.fillRect(38, 4, 17, 11, kBevelLight);
        }
    };
    for (int level = 1; level <= 4; ++level)
        add(83 + level, "fortification", 57, 28, [=](Image& i, Viewport& v) {
            char buf[16];
            snprintf(buf, sizeof buf, "Fort %d", level);
            small(i, v, buf, [level](Viewport& vv, double x, double y, double s) { iconFort(vv, x, y + 4, s, level); });
        });
    std::vector<Fac> facs = {
        {88, "Rail", iconTrain},
        {89, "Camp", iconOnePlayer},
        {90, "Works", [](Viewport& vv, double x, double y, double s) { iconSetting(vv, x, y, s * 1.2, 3); }},
        {91, "Factory", [](Viewport& vv, double x, double y, double s) { iconSetting(vv, x, y, s * 1.2, 2); }},
        {92, "Arsenal", [](Viewport& vv, double x, double y, double s) { cannon(vv, x, y, s * 1.2); }},
        {93, "Hospital", [](Viewport& vv, double x, double y, double s) { iconSetting(vv, x, y, s * 1.2, 1); }},
        {94, "Reserve", [](Viewport& vv, double x, double y, double s) { figure(vv, x, y + 3, s * 1.2, kBlue); }},
        {100, "Infantry", [](Viewport& vv, double x, double y, double s) { figure(vv, x, y + 3, s * 1.2, kBlue); }},
        {101, "Cavalry", iconSabres},
        {102, "Artillery", [](Viewport& vv, double x, double y, double s) { cannon(vv, x, y, s * 1.2); }},
        {103, "Ships", iconBoat},
    };
    for (const Fac& f : facs) add(f.number, "facility", 57, 28, [f, small](Image& i, Viewport& v) { small(i, v, f.label, f.icon); });
    // Store kinds: small 12 x 10 icons beside the stores bars.
    for (int k = 0; k < 4; ++k)
        add(96 + k, "store kind", 12, 10, [k](Image&, Viewport& v) {
            const uint8_t c[4] = {45, kRed, 213, 35};
            v.fillRect(0, 0, 12, 10, kInk);
            v.fillRect(1, 1, 10, 8, c[k]);
            if (k == 0) v.hline(2, 4, 8, kGold);
            if (k == 1) { v.vline(5, 2, 6, kWhite); v.hline(3, 4, 6, kWhite); }
            if (k == 2) disc(v, 6, 5, 2.5, kInk);
            if (k == 3) { v.vline(3, 2, 6, 37); v.vline(8, 2, 6, 37); }
        });
    // The unit tree: the add slot and the two scroll arrows, 24 x 16.
    add(125, "add slot", 16, 16, [](Image&, Viewport& v) {
        disc(v, 8, 8, 7.5, kInk);
        disc(v, 8, 8, 6.5, kBevelLight);
        v.fillRect(7, 3, 2, 10, kInk);
        v.fillRect(3, 7, 10, 2, kInk);
    });
    for (int dir = 0; dir < 2; ++dir)
        add(126 + dir, dir ? "next arrow" : "previous arrow", 24, 16, [dir](Image&, Viewport& v) {
            double d = dir ? 1 : -1, c = 12;
            std::vector<P> a = {{c - d * 11, 5}, {c + d * 1, 5}, {c + d * 1, 1}, {c + d * 11.5, 8}, {c + d * 1, 15}, {c + d * 1, 11}, {c - d * 11, 11}};
            fillPolygon(v, a, kInk);
            for (P& p : a) p.x = c + (p.x - c) * 0.82, p.y = 8 + (p.y - 8) * 0.7;
            fillPolygon(v, a, kGold);
        });
    // Build buttons of the city panel, 122 x 53.
    struct Build {
        int number;
        const char* label;
        Icon icon;
    };
    Icon foot = [](Viewport& vv, double x, double y, double s) { figure(vv, x, y + 2, s * 1.3, kBlue); };
    Icon horse = [](Viewport& vv, double x, double y, double s) { iconSabres(vv, x, y, s * 1.1); };
    Icon gun = [](Viewport& vv, double x, double y, double s) { cannon(vv, x, y, s * 1.2); };
    Icon ship = [](Viewport& vv, double x, double y, double s) { iconBoat(vv, x, y, s * 1.1); };
    std::vector<Build> builds = {
        {144, "Infantry", foot}, {145, "Militia", foot}, {146, "Zouaves", foot}, {147, "Sharp- shooters", foot}, {148, "Engineers", foot},
        {149, "Cavalry", horse}, {150, "Mounted Infantry", horse}, {151, "Dragoons", horse}, {152, "Rangers", horse},
        {153, "Reserve", foot},
        {154, "Light Artillery", gun}, {155, "Field Artillery", gun}, {156, "Horse Artillery", gun}, {157, "Heavy Artillery", gun},
        {158, "Frigates", ship}, {159, "Ironclads", ship}, {160, "Gunboats", ship}, {161, "River Ironclads", ship}, {162, "Transports", ship},
    };
    for (const Build& b : builds) add(b.number, "build", 122, 53, [b](Image& i, Viewport& v) { panelButton(i, v, b.label, b.icon, 0.68); });

    // Formation markers on the map: army, corps, division, brigade; plain and selected, side 1
    // and side 2. The hot spot is the foot of the staff.
    const char* levels[4] = {"army", "corps", "division", "brigade"};
    for (int lv = 0; lv < 4; ++lv)
        for (int side = 0; side < 2; ++side)
            for (int sel = 0; sel < 2; ++sel) {
                int n = 163 + lv * 4 + side * 2 + sel;
                add(n, levels[lv], 17, 17, [=](Image&, Viewport& v) {
                    uint8_t field = side ? kGrey2 : kBlue;
                    if (sel) v.fillRect(2, 0, 15, 11, kGold);
                    v.fillRect(3, 1, 13, 9, kInk);
                    v.fillRect(4, 2, 11, 7, field);
                    v.fillRect(2, 1, 1, 16, kInk);
                    // Stars by level: army 3, corps 2, division 1, brigade a bar.
                    int stars = 3 - lv;
                    for (int k = 0; k < stars; ++k) {
                        int x = int(9.5 + (k - (stars - 1) / 2.0) * 3.5);
                        v.putPixel(Point(x, 4), kWhite);
                        v.putPixel(Point(x - 1, 5), kWhite);
                        v.putPixel(Point(x + 1, 5), kWhite);
                        v.putPixel(Point(x, 6), kWhite);
                    }
                    if (stars == 0) v.hline(6, 5, 7, kWhite);
                }, 2, 16);
            }
    // Water places: with ships or without, plain and selected.
    for (int ships = 0; ships < 2; ++ships)
        for (int sel = 0; sel < 2; ++sel)
            add(ships ? 179 + sel : 181 + sel, "water place", 13, 13, [=](Image&, Viewport& v) {
                disc(v, 6.5, 6.5, 6.5, sel ? kGold : kInk);
                disc(v, 6.5, 6.5, 5, ships ? 185 : 189);
                if (ships) {
                    fillPolygon(v, {{2.5, 7}, {10.5, 7}, {9, 10}, {4, 10}}, kInk);
                    v.vline(6, 3, 4, kInk);
                } else {
                    v.vline(6, 3, 6, kInk);
                    v.hline(4, 5, 5, kInk);
                    fillPolygon(v, {{3, 8}, {6.5, 10.5}, {10, 8}}, kInk);
                }
            }, 6, 6);
}

// The battle view loads its terrain shades into entries 112-239, and the shared buttons, side
// panels and clock are drawn there too: every sprite keeps to the fixed entries, each ramp
// colour replaced by the nearest of them.
void keepOffBattleRamps() {
    uint8_t map[256];
    for (int c = 0; c < 256; ++c) {
        map[c] = uint8_t(c);
        if (c < 112 || c > 239) continue;
        int best = -1, bestDistance = 1 << 30;
        for (int j = 1; j < 256; ++j) {
            if (j >= 112 && j <= 239) continue;
            int d = 0;
            for (int k = 0; k < 3; ++k) d += (palette[3 * c + k] - palette[3 * j + k]) * (palette[3 * c + k] - palette[3 * j + k]);
            if (d < bestDistance) bestDistance = d, best = j;
        }
        map[c] = uint8_t(best);
    }
    for (Built& b : sprites)
        for (uint8_t& p : b.src.pixels) p = map[p];
}

// Numbers nobody draws yet still exist, as a small empty mark.
void fillGaps() {
    for (size_t n = 0; n < sprites.size(); ++n)
        if (sprites[n].src.width == 0)
            add(int(n), "unused", 8, 8, [](Image&, Viewport& v) { v.rectangle(0, 0, 8, 8, kBevelDark); });
}

// ---------------------------------------------------------------------------------------------
// The two front-end pictures.

// The hatched sky and hills of an engraved landscape inside a box.
void landscape(Image& image, Box b) {
    Viewport v(&image, b);
    v.clear(kCream);
    // Sky: engraver's horizontal lines, closer together toward the top.
    for (int y = 0; y < b.h * 55 / 100; ++y) {
        int step = y < b.h / 6 ? 2 : y < b.h / 3 ? 3 : 4;
        if (y % step == 0) v.hline(0, y, b.w, uint8_t(y < b.h / 6 ? 123 : 125));
    }
    // Clouds: cream holes in the lines.
    for (auto [cx, cy, r] : {std::tuple{90, 40, 22}, {130, 46, 16}, {330, 34, 26}, {370, 44, 18}, {290, 48, 14}, {470, 60, 14}})
        for (int k = 0; k < 5; ++k) disc(v, cx + (k - 2) * r * 0.6, cy + (k % 2) * 4, r * (0.55 + (k % 3) * 0.12), kCream);
    // Far hills, middle hills, near ground, each a ramp of hatching.
    auto ridge = [&](double base, double amp, double f, double phase, uint8_t fill, uint8_t ink, int step) {
        for (int x = 0; x < b.w; ++x) {
            int top = int(base + amp * std::sin(x * f + phase) + amp * 0.5 * std::sin(x * f * 2.7 + phase * 1.3));
            v.vline(x, top, b.h - top, fill);
            for (int y = top; y < b.h; ++y)
                if ((y + x / 7) % step == 0) v.putPixel(Point(x, y), ink);
            v.putPixel(Point(x, top), ink);
        }
    };
    ridge(b.h * 0.50, 10, 0.011, 0.5, kCream, 90, 3);
    ridge(b.h * 0.62, 14, 0.017, 2.0, 30, 67, 3);
    ridge(b.h * 0.78, 8, 0.009, 4.0, 29, 66, 2);
    // A rail fence along the near ridge.
    for (int x = 10; x < b.w - 10; x += 18) {
        int y = int(b.h * 0.78 + 8 * std::sin(x * 0.009 + 4.0) + 4 * std::sin(x * 0.009 * 2.7 + 5.2)) - 2;
        line(v, x, y, x + 18, y - 2, kSepia);
        line(v, x, y - 5, x + 18, y - 7, kSepia);
        v.vline(x, y - 8, 9, kInk);
    }
}

// Tents of a camp on the middle ridge.
void tent(Viewport& v, int x, int y, int s) {
    fillPolygon(v, {{double(x - s), double(y)}, {double(x), double(y - s)}, {double(x + s), double(y)}}, kInk);
    fillPolygon(v, {{double(x - s + 2), double(y - 1)}, {double(x), double(y - s + 2)}, {double(x + s - 2), double(y - 1)}}, kBevelLight);
    fillPolygon(v, {{double(x - 2), double(y - 1)}, {double(x), double(y - s / 2)}, {double(x + 2), double(y - 1)}}, kInk);
    hatch(v, x - s, y - s, s, s, kBevelLight, kTan, 2);
}

void frameBand(Viewport& all, int x, int y, int w, int h) {
    all.rectangle(x, y, w, h, kInk);
    all.rectangle(x + 1, y + 1, w - 2, h - 2, kGold);
    all.rectangle(x + 2, y + 2, w - 4, h - 4, kInk);
}

// The wood of the surrounds: a dark ground with grain lines.
void wood(Viewport& v, int x, int y, int w, int h) {
    v.fillRect(x, y, w, h, kDarkBrown);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            double g = std::sin(yy * 0.9 + std::sin(xx * 0.05 + yy * 0.02) * 3);
            if (g > 0.85) v.putPixel(Point(xx, yy), kDeep);
            else if (g < -0.92) v.putPixel(Point(xx, yy), 250);
        }
}

// The status strip at (10, 1) 497 x 8 and the strip of the version line: one plain colour, so
// that the screen's status colour (the pixel at 10, 1) is the ground of the text.
void strip(Viewport& all, int y) {
    all.fillRect(6, y - 1, 505, 10, kInk);
    all.fillRect(7, y, 503, 8, kBevelLight);
}

void drawMainMenu(Image& image) {
    Viewport all(&image, Box());
    wood(all, 0, 0, 640, 480);
    strip(all, 1);
    // The engraving: x 6-510, y 12-360.
    Box art(10, 16, 497, 341);
    frameBand(all, art.x - 4, art.y - 4, art.w + 8, art.h + 8);
    landscape(image, art);
    Viewport v(&image, art);
    // A camp on the middle ridge, a battery on the near hill, the two flags at the centre.
    for (int k = 0; k < 7; ++k) tent(v, 300 + k * 22, int(art.h * 0.62 + 14 * std::sin((300 + k * 22) * 0.017 + 2.0)) + 2 - (k % 2) * 2, 9 + (k % 2) * 2);
    for (int k = 0; k < 3; ++k) cannon(v, 70 + k * 60, art.h * 0.78 + 2 - k * 3, 1.1, true);
    for (int k = 0; k < 3; ++k) figure(v, 95 + k * 60, art.h * 0.78 - 4 - k * 3, 0.9, kDarkBlue);
    // A church on the far ridge, and a column marching along the middle one.
    {
        int chx = 478, base = int(art.h * 0.50 + 10 * std::sin(chx * 0.011 + 0.5) + 5 * std::sin(chx * 0.011 * 2.7 + 0.65));
        v.fillRect(chx - 10, base - 12, 20, 13, kInk);
        v.fillRect(chx - 9, base - 11, 18, 12, kBevelLight);
        fillPolygon(v, {{double(chx - 12), double(base - 12)}, {double(chx), double(base - 19)}, {double(chx + 12), double(base - 12)}}, kInk);
        v.fillRect(chx - 16, base - 22, 7, 23, kInk);
        v.fillRect(chx - 15, base - 21, 5, 22, kBevelLight);
        fillPolygon(v, {{double(chx - 17), double(base - 22)}, {double(chx - 12.5), double(base - 34)}, {double(chx - 8), double(base - 22)}}, kInk);
        v.vline(chx - 13, base - 39, 5, kInk);
        v.hline(chx - 15, base - 37, 5, kInk);
        v.fillRect(chx + 1, base - 8, 3, 5, kInk);
    }
    for (int k = 0; k < 16; ++k) {
        int mx = 30 + k * 6 + (k / 4) * 4;
        int my = int(art.h * 0.62 + 14 * std::sin(mx * 0.017 + 2.0) + 7 * std::sin(mx * 0.017 * 2.7 + 2.6)) - 1;
        v.fillRect(mx, my - 6, 2, 6, kDarkBlue);
        v.putPixel(Point(mx, my - 7), kInk);
        v.vline(mx + 2, my - 10, 5, kInk);
    }
    staffFlag(v, 20, art.h * 0.62 + 14 * std::sin(20 * 0.017 + 2.0) - 26, 12, 8, false);
    // Smoke from the guns.
    for (int k = 0; k < 14; ++k) disc(v, 110 + k * 14 + (k % 3) * 5, art.h * 0.66 - (k % 4) * 6, 7 + (k % 3) * 3, kWhite);
    for (int k = 0; k < 14; ++k) hatch(v, 95 + k * 14, int(art.h * 0.66 - 20), 30, 30, kWhite, 30, 4, k);
    // The title cartouche.
    int cw = 400, ch = 134, cx = (art.w - cw) / 2, cy = 12;
    v.fillRect(cx + 4, cy + 4, cw, ch, kBevelDark);
    parchment(v, cx, cy, cw, ch, kBevelLight, 243);
    v.rectangle(cx, cy, cw, ch, kInk);
    v.rectangle(cx + 3, cy + 3, cw - 6, ch - 6, kBevelDark);
    v.rectangle(cx + 5, cy + 5, cw - 10, ch - 10, kBevelDark);
    for (int px : {cx + 3, cx + cw - 4})
        for (int py : {cy + 3, cy + ch - 4}) diamond(v, px, py, 5, kRed), diamond(v, px, py, 2, kCream);
    text(image, Box(art.x + cx, art.y + cy + 8, cw, 32), 3, kInk, "The War", 0, 244);
    text(image, Box(art.x + cx, art.y + cy + 38, cw, 32), 3, kInk, "Between the States", 0, 244);
    v.hline(cx + 60, cy + 74, cw - 120, kBevelDark);
    v.hline(cx + 80, cy + 76, cw - 160, kBevelDark);
    diamond(v, cx + cw / 2, cy + 75, 4, kRed);
    diamond(v, cx + cw / 2, cy + 75, 1, kCream);
    text(image, Box(art.x + cx, art.y + cy + 80, cw, 30), 8, kRed, "1861 - 1865");
    text(image, Box(art.x + cx, art.y + cy + 111, cw, 16), 6, kSepia, "A Game of Strategy in Two Theatres");
    staffFlag(v, cx + 40, cy + 84, 30, 19, false);
    staffFlag(v, cx + cw - 74, cy + 84, 30, 19, true);
    // The hint below the cartouche.
    int hy = art.h - 36;
    v.fillRect(cx + 40, hy, cw - 80, 24, kBevelLight);
    v.rectangle(cx + 40, hy, cw - 80, 24, kInk);
    v.rectangle(cx + 42, hy + 2, cw - 84, 20, kBevelDark);
    text(image, Box(art.x + cx + 40, art.y + hy, cw - 80, 24), 6, kInk, "Choose a campaign or a battle at the right");
    // The version strip.
    strip(all, 363);
    // Recesses where the buttons sit, in case any is smaller than its place.
    for (int k = 0; k < 4; ++k) all.fillRect(k * 129, 372, 129, 107, kDeep);
    all.fillRect(516, 0, 124, 480, kDeep);
    for (int y : {0, 50, 156, 263, 370}) all.hline(516, y, 124, kInk);
    all.vline(516, 0, 480, kInk);
    all.vline(517, 0, 480, kBevelDark);
    for (auto [y, h] : {std::pair{2, 48}, {51, 105}, {158, 105}, {265, 105}, {372, 105}}) {
        all.fillRect(518, y, 120, h, kDeep);
        all.rectangle(517, y - 1, 122, h + 2, kInk);
    }
}

void drawRealism(Image& image) {
    Viewport all(&image, Box());
    wood(all, 0, 0, 640, 480);
    strip(all, 1);
    Box area(6, 11, 505, 350);
    frameBand(all, area.x - 3, area.y - 1, area.w + 6, area.h + 3);
    Viewport v(&image, area);
    parchment(v, 2, 2, area.w - 4, area.h - 4);
    v.bevel(2, 2, area.w - 4, area.h - 4, kCream, kPanelDark);
    // The nine places of the settings, each a recess with a caption for the battle form's
    // empty ones (the buttons cover them when shown).
    const int xs[3] = {18, 206, 386}, ys[3] = {13, 133, 253};
    for (int k = 0; k < 9; ++k) {
        int x = xs[k % 3] - area.x, y = ys[k / 3] - area.y;
        v.fillRect(x - 4, y - 3, 121, 112, kBevelDark);
        v.rectangle(x - 4, y - 3, 121, 112, kInk);
        v.fillRect(x - 1, y, 115, 106, 244);
        hatch(v, x - 1, y, 115, 106, 244, kTan, 3, k);
        if (k == 0 || k == 3 || k == 8) {   // shown in the campaign only
            text(image, Box(xs[k % 3], ys[k / 3] + 22, 113, 20), 7, kUmber, settingNames[k]);
            text(image, Box(xs[k % 3], ys[k / 3] + 48, 113, 30), 6, kUmber, "in the campaign\ronly");
        }
    }
    // Between the columns: engraved pillars, a star on each.
    for (int gx : {131, 319}) {
        int x = gx - area.x + 8, w = (gx == 131 ? 206 : 386) - gx - 16;
        for (int y = 8; y < area.h - 8; ++y) {
            v.hline(x, y, w, 30);
            if (y % 2 == 0) v.hline(x + w - 6, y, 6, 28);
            v.putPixel(Point(x, y), kBevelDark);
            v.putPixel(Point(x + w - 1, y), kBevelDark);
        }
        for (int r = 0; r < 3; ++r) {
            int cy = ys[r] - area.y + 53;
            star(v, x + w / 2.0, cy, 14, kInk);
            star(v, x + w / 2.0, cy, 11.5, r == 1 ? kRed : kBlue);
            diamond(v, x + w / 2, cy - 38, 3, kBevelDark);
            diamond(v, x + w / 2, cy + 38, 3, kBevelDark);
        }
    }
    // Right edge of the settings area, and the preset column and bottom row recesses.
    all.fillRect(516, 0, 124, 372, kDeep);
    all.vline(516, 0, 372, kInk);
    for (int k = 0; k < 5; ++k) all.rectangle(516, 74 * k, 124, 77, kInk);
    // The hint strip, below the settings.
    strip(all, 363);
    text(image, Box(7, 363, 503, 8), 0, kInk, "Left click raises a setting, right click lowers it; the column at the right sets all at once");
    for (int k = 0; k < 5; ++k) all.fillRect(k * 129, 372, k == 4 ? 124 : 129, 107, kDeep);
}

// ---------------------------------------------------------------------------------------------

bool savePng(const std::string& path, const uint8_t* pixels, int w, int h, int scale, int key = -1) {
    std::vector<uint8_t> rgb(size_t(w * scale) * h * scale * 3);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) {
            uint8_t p = pixels[(y / scale) * w + x / scale];
            uint8_t* out = &rgb[(size_t(y) * w * scale + x) * 3];
            if (p == key) out[0] = 255, out[1] = 0, out[2] = 255;
            else memcpy(out, &palette[p * 3], 3);
        }
    return platform::writePng(path, w * scale, h * scale, rgb.data());
}

// All sprites on sheets, in number order, for a person to look at.
void saveSheets(const std::string& dir) {
    int sheetNo = 0;
    size_t n = 0;
    while (n < sprites.size()) {
        Image sheet(640, 480);
        Viewport all(&sheet, Box());
        all.clear(8);
        int x = 2, y = 2, rowH = 0;
        for (; n < sprites.size(); ++n) {
            const kit::SpriteSource& s = sprites[n].src;
            if (x + s.width + 2 > 640) x = 2, y += rowH + 10, rowH = 0;
            if (y + s.height + 10 > 480) break;
            for (int yy = 0; yy < s.height; ++yy)
                for (int xx = 0; xx < s.width; ++xx) {
                    uint8_t p = s.pixels[size_t(yy) * s.width + xx];
                    sheet.row(y + yy)[x + xx] = p ? p : 13;
                }
            Viewport label(&sheet, Box(x, y + s.height, 40, 8));
            TextStyle st(&label, 0);
            st.colour = 255;
            st.print("%zu", n);
            x += std::max<int>(s.width, 16) + 4;
            rowH = std::max<int>(rowH, s.height);
        }
        savePng(dir + "/game_sheet" + std::to_string(sheetNo++) + ".png", sheet.pixels, 640, 480, 1);
    }
}

// The clock as the game draws it, at four hours, enlarged, to judge the face and the skies.
void blitSprite(Image& d, int n, int x, int y) {
    const kit::SpriteSource& s = sprites[size_t(n)].src;
    for (int yy = 0; yy < s.height; ++yy)
        for (int xx = 0; xx < s.width; ++xx) {
            uint8_t p = s.pixels[size_t(yy) * s.width + xx];
            if (p && x + xx >= 0 && y + yy >= 0 && x + xx < d.width && y + yy < d.height) d.row(y + yy)[x + xx] = p;
        }
}

// The small map and panel marks, enlarged four times.
void saveMarksPreview(const std::string& dir) {
    Image sheet(160, 64);
    Viewport(&sheet, Box()).clear(29);
    int x = 2, y = 2;
    for (int n : {96, 97, 98, 99, 125, 126, 127, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 195, 196}) {
        const kit::SpriteSource& s = sprites[size_t(n)].src;
        if (x + s.width > 158) x = 2, y += 19;
        blitSprite(sheet, n, x, y);
        x += s.width + 2;
    }
    savePng(dir + "/marks.png", sheet.pixels, sheet.width, sheet.height, 4);
}

void saveClockPreview(const std::string& dir) {
    Image sheet(4 * 129, 107);
    int hours[4][2] = {{10, 10}, {15, 0}, {0, 0}, {8, 59}};
    for (int k = 0; k < 4; ++k) {
        int ox = k * 129, hour = hours[k][0], minute = hours[k][1];
        blitSprite(sheet, 183, ox, 0);
        int sky = 184 + ((hour + 15) % 24) / 6;
        blitSprite(sheet, sky, ox + 65 - sprites[size_t(sky)].src.hotSpotX, 60 - sprites[size_t(sky)].src.hotSpotY);
        Viewport date(&sheet, Box(ox + 43, 66, 45, 6));
        TextStyle st(&date, 0);
        st.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        st.print("%d %s %02d", 12, "Apr", 61);
        Viewport v(&sheet, Box(ox, 0, 129, 107));
        auto hand = [&](double turn, int len, int tail, uint8_t c) {
            double a = turn * 2 * M_PI;
            Point t(65 + int(len * std::sin(a)), 63 - int(len * std::cos(a))), e(65 - int(tail * std::sin(a)), 63 + int(tail * std::cos(a)));
            for (auto [dx, dy, cc] : {std::tuple{0, 1, c + 1}, {0, -1, c - 1}, {1, 0, c + 1}, {-1, 0, c - 1}}) {
                v.line(Point(65 + dx, 63 + dy), t, uint8_t(cc));
                v.line(Point(65 + dx, 63 + dy), e, uint8_t(cc));
            }
            v.line(Point(65, 63), t, c);
            v.line(Point(65, 63), e, c);
        };
        hand(((hour % 12) * 60 + minute) / 720.0, 26, 6, 254);
        hand(minute / 60.0, 31, 8, 252);
        v.putPixel(Point(65, 63), 240);
    }
    savePng(dir + "/clock.png", sheet.pixels, sheet.width, sheet.height, 2);
}

// The two screens with their buttons in place, as the game shows them.
void blitCentred(Image& d, int n, Box b) {
    const kit::SpriteSource& s = sprites[size_t(n)].src;
    blitSprite(d, n, b.x + (b.w - s.width) / 2, b.y + (b.h - s.height) / 2);
}

void saveScreenPreviews(const std::string& dir) {
    {
        Image screen(640, 480);
        drawMainMenu(screen);
        struct {
            int n;
            Box b;
        } kids[] = {{9, {0, 372, 129, 107}}, {8, {129, 372, 129, 107}}, {11, {258, 372, 129, 107}}, {6, {387, 372, 129, 107}}, {16, {518, 2, 120, 48}},
                    {2, {518, 51, 120, 105}}, {4, {518, 158, 120, 105}}, {0, {518, 265, 120, 105}}, {1, {518, 372, 120, 105}}};
        for (auto& k : kids) blitCentred(screen, k.n, k.b);
        Viewport line(&screen, Box(10, 363, 497, 8));
        TextStyle st(&line, 0);
        st.flags = TextTransparent | TextCentreBlock;
        st.print("%s %s", "Version", "1.0.33, May 28 1995");
        Viewport status(&screen, Box(10, 1, 497, 8));
        TextStyle ss(&status, 0);
        ss.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        ss.drawText("Start a new campaign");
        savePng(dir + "/mn_menu_full.png", screen.pixels, 640, 480, 1);
    }
    {
        Image screen(640, 480);
        drawRealism(screen);
        struct {
            int n;
            Box b;
        } kids[] = {{10, {0, 372, 129, 107}}, {183, {129, 372, 129, 107}}, {11, {258, 372, 129, 107}}, {8, {387, 372, 129, 107}}, {12, {516, 372, 123, 107}}};
        for (auto& k : kids) blitCentred(screen, k.n, k.b);
        for (int l = 0; l < 5; ++l) blitSprite(screen, 17 + l, 517, 1 + 74 * l);
        const int xs[3] = {18, 206, 386}, ys[3] = {13, 133, 253};
        for (int k : {1, 2, 4, 5, 6, 7}) {   // the battle form
            blitSprite(screen, 27 + (k % 5), xs[k % 3], ys[k / 3] + 53);
            blitSprite(screen, 37 + k, xs[k % 3], ys[k / 3]);
        }
        blitSprite(screen, 184, 129 + 65 - kSkyHotX, 372 + 60 - kSkyHotY);
        Viewport status(&screen, Box(10, 1, 497, 8));
        TextStyle ss(&status, 0);
        ss.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        ss.drawText("Choose the realism options, then begin");
        savePng(dir + "/realism_full.png", screen.pixels, 640, 480, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: %s palette.txt data-dir out-dir [png-dir]\n", argv[0]);
        return 2;
    }
    std::string error;
    palette = kit::readPaletteSource(argv[1], error);
    if (!error.empty()) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto absolute = [](std::string p) { return std::filesystem::absolute(p).string(); };
    std::string out = absolute(argv[3]), pngDir = argc == 5 ? absolute(argv[4]) : "";
    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "game_art: cannot enter %s\n", argv[2]);
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    try {
        fontSet = new FontSet();
        makeFrontButtons();
        makeRealism();
        makeClock();
        makePanels();
        makeCampaign();
        fillGaps();

        std::filesystem::create_directories(out + "/art/screens");
        keepOffBattleRamps();
        std::vector<kit::SpriteSource> library;
        for (const Built& b : sprites) library.push_back(b.src);
        if (!kit::saveSpriteLibrary(out + "/art/game.SPR", library)) {
            fprintf(stderr, "game_art: cannot write %s/art/game.SPR\n", out.c_str());
            return 1;
        }
        struct Picture {
            const char* file;
            void (*draw)(Image&);
        } pictures[] = {{"mn_menu.lbm", drawMainMenu}, {"realism.lbm", drawRealism}};
        for (const Picture& p : pictures) {
            Image image(640, 480);
            p.draw(image);
            kit::LbmPicture lbm;
            lbm.width = 640;
            lbm.height = 480;
            lbm.palette = palette;
            lbm.pixels.assign(image.pixels, image.pixels + 640 * 480);
            std::string path = out + "/art/screens/" + p.file;
            if (!kit::saveFile(path, kit::writeLbm(lbm))) {
                fprintf(stderr, "game_art: cannot write %s\n", path.c_str());
                return 1;
            }
            if (!pngDir.empty()) savePng(pngDir + "/" + std::string(p.file, strlen(p.file) - 4) + ".png", image.pixels, 640, 480, 1);
        }
        if (!pngDir.empty()) {
            saveSheets(pngDir);
            saveScreenPreviews(pngDir);
            saveClockPreview(pngDir);
            saveMarksPreview(pngDir);
        }
        delete fontSet;
        fontSet = nullptr;
    } catch (const Error& e) {
        fprintf(stderr, "game_art: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    return 0;
}
