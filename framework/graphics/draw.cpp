/*
 * Implements Viewport's drawing primitives on the window's image, in viewport coordinates. Runs,
 * fills and box operations cut their spans with cutRun against w and h, then write through pixelAt
 * and step rows by the image's full width. Lines first go through clipLine, which uses outcode and
 * bisect to pull the ends onto the window, and are then drawn with a fixed-point walk. Each
 * primitive first requires drawable(), so a window that no longer fits its image draws nothing.
 */
#include "framework/graphics/draw.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Cuts a run [start, start + length) to [0, limit); false when nothing is left.
bool cutRun(int& start, int& length, int limit) {
    // A start left of 0 shortens the run by the overhang: start -3 and length 10 become 0 and 7,
    // and with limit 5 the next step cuts the length to 5.
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (start + length > limit) length = limit - start;
    return length > 0;
}

} // namespace

void Viewport::hline(int px, int py, int n, uint8_t colour) {
    if (!drawable() || py < 0 || py >= h) return;
    // A negative n runs leftwards and ends just before px: px 10 with n -4 becomes px 6 with n 4,
    // filling columns 6 to 9.
    if (n < 0) {
        px += n;
        n = -n;
    }
    if (!cutRun(px, n, w)) return;
    memset(pixelAt(px, py), colour, size_t(n));
}

void Viewport::vline(int px, int py, int n, uint8_t colour) {
    if (!drawable() || px < 0 || px >= w) return;
    if (n < 0) {
        py += n;
        n = -n;
    }
    if (!cutRun(py, n, h)) return;
    uint8_t* p = pixelAt(px, py);
    // Steps by the image's width rather than the window's, because the viewport is a window inside
    // a larger image.
    for (int i = 0; i < n; ++i, p += image->width) *p = colour;
}

void Viewport::fillRect(int px, int py, int rw, int rh, uint8_t colour) {
    if (!drawable()) return;
    // A zero or negative width or height leaves nothing to fill.
    if (!cutRun(px, rw, w) || !cutRun(py, rh, h)) return;
    for (int r = 0; r < rh; ++r) memset(pixelAt(px, py + r), colour, size_t(rw));
}

void Viewport::putPixel(Point p, uint8_t colour) {
    if (drawable() && contains(p)) *pixelAt(p.x, p.y) = colour;
}

void Viewport::rectangle(int px, int py, int rw, int rh, uint8_t colour) {
    // Corners are written twice, and a width or height of 1 collapses the frame into a line.
    hline(px, py, rw, colour);
    hline(px, py + rh - 1, rw, colour);
    vline(px, py, rh, colour);
    vline(px + rw - 1, py, rh, colour);
}

void Viewport::bevel(int px, int py, int rw, int rh, uint8_t light, uint8_t dark) {
    hline(px, py, rw, light);
    hline(px, py + rh - 1, rw, dark);
    // The vertical lines come last, so the top-right corner ends dark and the bottom-left corner
    // ends light.
    vline(px, py, rh, light);
    vline(px + rw - 1, py, rh, dark);
}

namespace {

struct IPoint {
    int x;
    int y;
};

// Bits: 1 below, 2 above, 4 left and 8 right of the window. Below and above exclude each other, as
// do right and left.
int outcode(const IPoint& p, int w, int h) {
    int code = 0;
    if (p.y >= h)
        code |= 1;
    else if (p.y < 0)
        code |= 2;
    if (p.x >= w)
        code |= 8;
    else if (p.x < 0)
        code |= 4;
    return code;
}

// The other coordinate where the segment reaches s = t, found by halving the segment. Sums are
// made in 32 bits so that ends far outside the window do not wrap.
int bisect(int loS, int loO, int hiS, int hiO, int t) {
    // Orders the ends so lo has the smaller s. Halving rounds the midpoint up and keeps the pair
    // that brackets t. Example: lo (0, 0), hi (10, 20), t 5: mid is (5, 10), t is not below 5, so
    // lo becomes (5, 10) and the next pass returns 10.
    if (loS > hiS) {
        std::swap(loS, hiS);
        std::swap(loO, hiO);
    }
    for (int guard = 0; guard < 64; ++guard) {
        // Once the other coordinate no longer changes along the remaining part, it is the answer.
        if (loS == t || loO == hiO) return loO;
        int midS = loS + ((hiS - loS + 1) >> 1);
        int midO = loO + ((hiO - loO + 1) >> 1);
        if (t < midS) {
            hiS = midS;
            hiO = midO;
        } else {
            loS = midS;
            loO = midO;
        }
    }
    return loO;
}

} // namespace

bool Viewport::clipLine(Point& a16, Point& b16) const {
    IPoint a{a16.x, a16.y};
    IPoint b{b16.x, b16.y};
    // Each pass puts one end onto one edge; a handful of passes always settles it.
    for (int pass = 0; pass < 16; ++pass) {
        int ca = outcode(a, w, h);
        int cb = outcode(b, w, h);
        if (ca == 0 && cb == 0) {
            a16 = Point(a.x, a.y);
            b16 = Point(b.x, b.y);
            return true;
        }
        // Both ends are outside on the same side, so the segment cannot cross the window.
        if (ca & cb) return false;
        // The end that is outside is moved, a first. Bottom is tried before top and right before
        // left, and the moved end gets exactly h - 1, 0, w - 1 or 0 on that axis.
        IPoint& p = ca ? a : b;
        const IPoint& q = ca ? b : a;
        int code = ca ? ca : cb;
        if (code & 1) {
            p.x = bisect(p.y, p.x, q.y, q.x, h - 1);
            p.y = h - 1;
        } else if (code & 2) {
            p.x = bisect(p.y, p.x, q.y, q.x, 0);
            p.y = 0;
        } else if (code & 8) {
            p.y = bisect(p.x, p.y, q.x, q.y, w - 1);
            p.x = w - 1;
        } else {
            p.y = bisect(p.x, p.y, q.x, q.y, 0);
            p.x = 0;
        }
    }
    // Sixteen passes without settling count as not visible.
    return false;
}

void Viewport::line(Point a, Point b, uint8_t colour) {
    if (!drawable() || !clipLine(a, b)) return;
    if (a == b) {
        putPixel(a, colour);
        return;
    }
    // Vertical and horizontal lines use vline and hline with an inclusive length: y 3 to 7 is 5
    // pixels.
    if (a.x == b.x) {
        int top = a.y < b.y ? a.y : b.y;
        vline(a.x, top, std::abs(b.y - a.y) + 1, colour);
        return;
    }
    if (a.y == b.y) {
        int left = a.x < b.x ? a.x : b.x;
        hline(left, a.y, std::abs(b.x - a.x) + 1, colour);
        return;
    }
    int dx = b.x - a.x;
    int dy = b.y - a.y;
    // Both ends are inside now, and every step stays between them: the walk needs no clip. It
    // moves a pointer along the major axis and a row or a column on each carry.
    const int stride = image->width;
    if (std::abs(dy) < std::abs(dx)) {
        if (dx < 0) {
            std::swap(a, b);
            dx = -dx;
            dy = -dy;
        }
        // step is the minor-axis change per pixel in 16.16 fixed point, below 0x10000 here because
        // |dy| < dx. fraction starts at one half so minor steps round to nearest: from (0, 0) to
        // (4, 1), step 16384 gives fractions 49152, then a carry at x 2, then 16384 and 32768,
        // ending on y 1.
        const uint32_t step = (uint32_t(std::abs(dy)) << 16) / uint32_t(dx);
        const int carry = dy < 0 ? -stride : stride;
        uint32_t fraction = 0x8000;
        uint8_t* p = pixelAt(a.x, a.y);
        *p = colour;
        for (int n = dx; n > 0; --n) {
            fraction += step;
            ++p;
            if (fraction >= 0x10000) {
                fraction -= 0x10000;
                p += carry;
            }
            *p = colour;
        }
    } else {
        // Here |dx| <= |dy|, so step is at most 0x10000; at 45 degrees it equals 0x10000 and every
        // step carries one column.
        if (dy < 0) {
            std::swap(a, b);
            dx = -dx;
            dy = -dy;
        }
        const uint32_t step = (uint32_t(std::abs(dx)) << 16) / uint32_t(dy);
        const int carry = dx < 0 ? -1 : 1;
        uint32_t fraction = 0x8000;
        uint8_t* p = pixelAt(a.x, a.y);
        *p = colour;
        for (int n = dy; n > 0; --n) {
            fraction += step;
            p += stride;
            if (fraction >= 0x10000) {
                fraction -= 0x10000;
                p += carry;
            }
            *p = colour;
        }
    }
}

void Viewport::tile(const Image& pattern) {
    if (!drawable() || !pattern.pixels || pattern.width <= 0 || pattern.height <= 0) return;
    const int pw = pattern.width;
    const int ph = pattern.height;
    for (int r = 0; r < h; ++r) {
        // The pattern row and column come from the window's position x, y in the image. With x 5
        // and pattern width 4, the first copy takes columns 1 to 3 and whole pattern widths
        // follow.
        const uint8_t* src = pattern.row((y + r) % ph);
        uint8_t* dst = pixelAt(0, r);
        int column = x % pw;
        int done = 0;
        while (done < w) {
            int n = pw - column;
            if (n > w - done) n = w - done;
            memcpy(dst + done, src + column, size_t(n));
            done += n;
            column = 0;
        }
    }
}

void Viewport::stipple(Box box, uint8_t colour) {
    if (!drawable()) return;
    int bx = box.x, by = box.y, bw = box.w, bh = box.h;
    if (!cutRun(bx, bw, w) || !cutRun(by, bh, h)) return;
    // Rows and columns count from the clipped box's corner: row 1 leaves columns 2, 5, 8 and so on
    // unpainted.
    for (int r = 0; r < bh; ++r) {
        uint8_t* p = pixelAt(bx, by + r);
        // The first column left alone in this row, then every third.
        int kept = (3 - r % 3) % 3;
        for (int c = 0; c < bw; ++c) {
            if (c == kept) kept += 3;
            else p[c] = colour;
        }
    }
}

void Viewport::remap(Box box, const uint8_t table[256]) {
    if (!drawable()) return;
    int bx = box.x, by = box.y, bw = box.w, bh = box.h;
    if (!cutRun(bx, bw, w) || !cutRun(by, bh, h)) return;
    for (int r = 0; r < bh; ++r) {
        uint8_t* p = pixelAt(bx, by + r);
        // Each pixel is replaced in place by table[pixel], so one pass maps every colour at once.
        for (int c = 0; c < bw; ++c) p[c] = table[p[c]];
    }
}
