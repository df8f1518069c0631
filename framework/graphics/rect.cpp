/*
 * Intersects boxes and clips rectangular copies for the blits. clipTarget trims a copy to fit the
 * destination, and clipSource trims the source part to its image. Each shifts the other side by
 * the same cut and writes p and s back only on success.
 */
#include "framework/graphics/rect.h"

#include <algorithm>

Box intersectBoxes(const Box& a, const Box& b) {
    // Strict comparisons, so boxes that only touch give the empty box. (0, 0, 10, 10) and (5, 5,
    // 10, 10) give (5, 5, 5, 5).
    if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
        int left = std::max<int>(a.x, b.x);
        int top = std::max<int>(a.y, b.y);
        int r = std::min<int>(a.x + a.w, b.x + b.w);
        int btm = std::min<int>(a.y + a.h, b.y + b.h);
        return Box(left, top, r - left, btm - top);
    }
    return Box(0, 0, 0, 0);
}

void Rect::setRect(int x_, int y_, int w_, int h_) {
    x = int16_t(x_);
    y = int16_t(y_);
    w = int16_t(w_);
    h = int16_t(h_);
    // right and bottom are one past the last column and row.
    right = int16_t(x + w);
    bottom = int16_t(y + h);
}

// The sums below are made in int: a point near the 16-bit limit must not wrap into view.
int Rect::clipTarget(Point& p, Box& s) const {
    int px = p.x, py = p.y, sx = s.x, sy = s.y, sw = s.w, sh = s.h;
    // A cut at the left moves the source start by the same amount: x 0, p.x -3, s.x 2 and s.w 10
    // give p.x 0, s.x 5 and s.w 7.
    if (px < x) {
        int cut = x - px;
        sw -= cut;
        sx += cut;
        px = x;
        if (sw <= 0) return -1;
    }
    if (py < y) {
        int cut = y - py;
        sh -= cut;
        sy += cut;
        py = y;
        if (sh <= 0) return -1;
    }
    if (px + sw > x + w) {
        sw = x + w - px;
        if (sw <= 0) return -1;
    }
    if (py + sh > y + h) {
        sh = y + h - py;
        if (sh <= 0) return -1;
    }
    if (sw <= 0 || sh <= 0) return -1;
    p = Point(px, py);
    s = Box(sx, sy, sw, sh);
    return 0;
}

int Rect::clipSource(Point& p, Box& s) const {
    int px = p.x, py = p.y, sx = s.x, sy = s.y, sw = s.w, sh = s.h;
    if (sx < x) {
        int cut = x - sx;
        sw -= cut;
        px += cut;
        sx = x;
        if (sw <= 0) return -1;
    }
    if (sy < y) {
        int cut = y - sy;
        sh -= cut;
        py += cut;
        sy = y;
        if (sh <= 0) return -1;
    }
    if (sx + sw > x + w) {
        sw = x + w - sx;
        if (sw <= 0) return -1;
    }
    if (sy + sh > y + h) {
        sh = y + h - sy;
        if (sh <= 0) return -1;
    }
    if (sw <= 0 || sh <= 0) return -1;
    p = Point(px, py);
    s = Box(sx, sy, sw, sh);
    return 0;
}
