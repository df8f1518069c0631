#include "tools/kit/art/primitives/shapes.h"

#include <algorithm>
#include <cmath>

namespace kit::art {

void fillPolygon(Viewport& v, const std::vector<Vertex>& pts, uint8_t colour) {
    if (pts.size() < 3) return;
    double top = pts[0].y, bottom = pts[0].y;
    for (const Vertex& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vertex a = pts[i], b = pts[(i + 1) % pts.size()];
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

void thickLine(Viewport& v, Vertex a, Vertex b, double width, uint8_t colour) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return;
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    fillPolygon(v, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, colour);
}

void line(Viewport& v, int x0, int y0, int x1, int y1, uint8_t c) { v.line(Point(x0, y0), Point(x1, y1), c); }

std::vector<Vertex> starPoints(double cx, double cy, double r, double inner, double turn) {
    std::vector<Vertex> pts;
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

void hatch(Viewport& v, int x, int y, int w, int h, uint8_t over, uint8_t ink, int step, int phase) {
    for (int yy = y; yy < y + h; ++yy) {
        if ((yy + phase) % step) continue;
        for (int xx = x; xx < x + w; ++xx) {
            if (xx < 0 || yy < 0 || xx >= v.w || yy >= v.h) continue;
            uint8_t* p = v.image->row(v.y + yy) + v.x + xx;
            if (*p == over) *p = ink;
        }
    }
}

} // namespace kit::art
