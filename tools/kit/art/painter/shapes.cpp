#include "tools/kit/art/painter/shapes.h"

#include <algorithm>
#include <cmath>

namespace kit::painter {

uint8_t blend(const Palette& p, uint8_t background, uint8_t ink, double share) {
    if (share >= 0.875) return ink;
    if (share <= 0.125 || background == ink) return background;
    IndexSet set;
    set.add(p.rampOf(background)).add(p.rampOf(ink));
    return p.nearest(mix(p.rgb(background), p.rgb(ink), share), set);
}

void paint(Canvas& c, Box box, const Coverage& cover, const Brush& brush) {
    int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
    int x1 = std::min(c.width(), box.x + box.w), y1 = std::min(c.height(), box.y + box.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            double s = cover(x, y);
            if (s <= 0.125) continue;
            uint8_t ink = brush(x, y);
            c.set(x, y, blend(c.palette(), c.at(x, y), ink, s));
        }
}

double PolygonCoverage::at(int x, int y) const {
    x -= box.x, y -= box.y;
    if (x < 0 || y < 0 || x >= box.w || y >= box.h) return 0;
    return share[size_t(y) * box.w + x];
}

PolygonCoverage coverageOf(const std::vector<Ring>& rings, int canvasW, int canvasH) {
    PolygonCoverage pc;
    double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
    for (const Ring& r : rings)
        for (Pt p : r) top = std::min(top, p.y), bottom = std::max(bottom, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    if (top > bottom) return pc;
    int x0 = std::max(0, int(std::floor(left))), x1 = std::min(canvasW, int(std::ceil(right)) + 1);
    int y0 = std::max(0, int(std::floor(top))), y1 = std::min(canvasH, int(std::ceil(bottom)) + 1);
    if (x1 <= x0 || y1 <= y0) return pc;
    pc.box = Box(x0, y0, x1 - x0, y1 - y0);
    pc.share.assign(size_t(pc.box.w) * pc.box.h, 0.f);
    constexpr int Rows = 4;
    std::vector<double> xs;
    for (int y = y0; y < y1; ++y)
        for (int k = 0; k < Rows; ++k) {
            double sy = y + (k + 0.5) / Rows;
            xs.clear();
            for (const Ring& r : rings)
                for (size_t i = 0; i < r.size(); ++i) {
                    Pt a = r[i], b = r[(i + 1) % r.size()];
                    if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
                }
            std::sort(xs.begin(), xs.end());
            float* row = &pc.share[size_t(y - y0) * pc.box.w];
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                double a = std::max(xs[i], double(x0)), b = std::min(xs[i + 1], double(x1));
                for (int px = int(std::floor(a)); px < b && px < x1; ++px) {
                    double o = std::min(b, px + 1.0) - std::max(a, double(px));
                    if (o > 0) row[px - x0] += float(o / Rows);
                }
            }
        }
    return pc;
}

void fill(Canvas& c, const std::vector<Ring>& rings, const Brush& brush) {
    PolygonCoverage pc = coverageOf(rings, c.width(), c.height());
    paint(c, pc.box, [&](int x, int y) { return pc.at(x, y); }, brush);
}

void fill(Canvas& c, const Ring& ring, const Brush& brush) { fill(c, std::vector<Ring>{ring}, brush); }

void ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Brush& brush) {
    Ring r;
    int n = std::clamp(int((rx + ry) * 2), 12, 96);
    for (int i = 0; i < n; ++i) r.push_back({cx + rx * std::cos(2 * M_PI * i / n), cy + ry * std::sin(2 * M_PI * i / n)});
    fill(c, r, brush);
}

namespace {

double segmentDistance(Pt p, Pt a, Pt b) {
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

} // namespace

void stroke(Canvas& c, const Ring& points, double width, const Brush& brush, bool closed) {
    if (points.empty()) return;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (Pt p : points) left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    double m = width / 2 + 1;
    int bx0 = std::max(0, int(std::floor(left - m))), by0 = std::max(0, int(std::floor(top - m)));
    int bx1 = std::min(c.width(), int(std::ceil(right + m)) + 1), by1 = std::min(c.height(), int(std::ceil(bottom + m)) + 1);
    if (bx1 <= bx0 || by1 <= by0) return;
    int bw = bx1 - bx0;
    // Each segment marks only the pixels near it, so long rivers and roads stay cheap.
    std::vector<float> share(size_t(bw) * (by1 - by0), 0.f);
    double half = std::max(width, 0.5) / 2, weight = std::min(1.0, width);
    size_t n = points.size(), segs = n == 1 ? 1 : closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        Pt a = points[i], b = points[(i + 1) % n];
        int x0 = std::max(bx0, int(std::floor(std::min(a.x, b.x) - m))), x1 = std::min(bx1, int(std::ceil(std::max(a.x, b.x) + m)));
        int y0 = std::max(by0, int(std::floor(std::min(a.y, b.y) - m))), y1 = std::min(by1, int(std::ceil(std::max(a.y, b.y) + m)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // A thin line keeps its weight as a fainter pixel rather than vanishing.
                double s = std::clamp(half + 0.5 - segmentDistance({x + 0.5, y + 0.5}, a, b), 0.0, 1.0) * weight;
                float& cell = share[size_t(y - by0) * bw + (x - bx0)];
                cell = std::max(cell, float(s));
            }
    }
    paint(c, Box(bx0, by0, bw, by1 - by0), [&](int x, int y) { return share[size_t(y - by0) * bw + (x - bx0)]; }, brush);
}

void hatch(Canvas& c, const std::vector<Ring>& rings, double angle, double spacing, double width, const Brush& brush) {
    PolygonCoverage pc = coverageOf(rings, c.width(), c.height());
    double ca = std::cos(angle + M_PI / 2), sa = std::sin(angle + M_PI / 2);
    paint(c, pc.box,
          [&](int x, int y) {
              double u = ((x + 0.5) * ca + (y + 0.5) * sa) / spacing;
              double d = std::abs(u - std::floor(u) - 0.5) * spacing;   // from the nearest line
              return pc.at(x, y) * std::clamp(width / 2 + 0.5 - d, 0.0, 1.0);
          },
          brush);
}

void hachures(Canvas& c, const Ring& ridge, double spacing, double length, double width, const Brush& lit,
              const Brush& shade) {
    double total = 0;
    for (size_t i = 1; i < ridge.size(); ++i) total += std::hypot(ridge[i].x - ridge[i - 1].x, ridge[i].y - ridge[i - 1].y);
    if (total <= 0 || spacing <= 0) return;
    double walked = 0, next = spacing / 2;
    for (size_t i = 1; i < ridge.size(); ++i) {
        Pt a = ridge[i - 1], b = ridge[i];
        double seg = std::hypot(b.x - a.x, b.y - a.y);
        if (seg <= 0) continue;
        double tx = (b.x - a.x) / seg, ty = (b.y - a.y) / seg;
        for (; next <= walked + seg; next += spacing) {
            double u = (next - walked) / seg;
            Pt p{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
            double l = length * (0.35 + 0.65 * std::sin(M_PI * next / total));
            stroke(c, {p, {p.x + ty * l * 0.7, p.y - tx * l * 0.7}}, width, lit);
            stroke(c, {p, {p.x - ty * l, p.y + tx * l}}, width, shade);
        }
        walked += seg;
    }
}

void softDisc(Canvas& c, double cx, double cy, double r, double feather, const Brush& brush) {
    Box box(int(cx - r - 1), int(cy - r - 1), int(2 * r) + 3, int(2 * r) + 3);
    paint(c, box,
          [&](int x, int y) {
              double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
              return std::clamp((r - d) / std::max(feather, 0.5), 0.0, 1.0);
          },
          brush);
}

Ring smooth(const Ring& p, int steps, bool closed) {
    Ring out;
    size_t n = p.size();
    if (n < 3) return p;
    auto at = [&](long i) {
        if (closed) return p[size_t((i % long(n) + long(n)) % long(n))];
        return p[size_t(std::clamp(i, 0L, long(n) - 1))];
    };
    long segs = closed ? long(n) : long(n) - 1;
    for (long i = 0; i < segs; ++i) {
        Pt p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        for (int s = 0; s < steps; ++s) {
            double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](double a, double b, double c2, double d) {
                return 0.5 * (2 * b + (-a + c2) * t + (2 * a - 5 * b + 4 * c2 - d) * t2 + (-a + 3 * b - 3 * c2 + d) * t3);
            };
            out.push_back({cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    if (!closed) out.push_back(p.back());
    return out;
}

Ring transformed(const Ring& r, double scale, Pt at, bool mirror) {
    Ring out;
    out.reserve(r.size());
    for (Pt p : r) out.push_back({at.x + (mirror ? -p.x : p.x) * scale, at.y + p.y * scale});
    return out;
}

} // namespace kit::painter
