#include "tools/kit/art/painter/dither.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::painter {

double bayer(int x, int y) {
    static const int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    return m[y & 7][x & 7] / 64.0;
}

namespace {

uint8_t orderedStep(Ramp ramp, double t, int x, int y) {
    double pos = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
    int k = int(std::floor(pos));
    if (pos - k > bayer(x, y)) ++k;
    return ramp.at(k);
}

// Runs the serpentine Floyd-Steinberg walk of a box; quantise(x, y, wanted) gives the chosen
// value and its error is spread to the neighbours that the mask allows.
template <class Value, class Pick>
void diffuse(Canvas& c, Box box, const Mask& mask, const std::function<Value(int, int)>& wanted, Pick pick) {
    int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
    int x1 = std::min(c.width(), box.x + box.w), y1 = std::min(c.height(), box.y + box.h);
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0;
    std::vector<Value> now(size_t(w) + 2), next(size_t(w) + 2);
    auto allowed = [&](int x, int y) { return x >= x0 && x < x1 && y < y1 && (!mask || mask(x, y)); };
    for (int y = y0; y < y1; ++y) {
        bool right = ((y - y0) & 1) == 0;
        for (int i = 0; i < w; ++i) {
            int x = right ? x0 + i : x1 - 1 - i;
            if (!allowed(x, y)) continue;
            Value v = wanted(x, y) + now[size_t(x - x0 + 1)];
            Value err = pick(x, y, v);
            int d = right ? 1 : -1;
            if (allowed(x + d, y)) now[size_t(x - x0 + 1 + d)] = now[size_t(x - x0 + 1 + d)] + err * (7 / 16.0);
            if (allowed(x - d, y + 1)) next[size_t(x - x0 + 1 - d)] = next[size_t(x - x0 + 1 - d)] + err * (3 / 16.0);
            if (allowed(x, y + 1)) next[size_t(x - x0 + 1)] = next[size_t(x - x0 + 1)] + err * (5 / 16.0);
            if (allowed(x + d, y + 1)) next[size_t(x - x0 + 1 + d)] = next[size_t(x - x0 + 1 + d)] + err * (1 / 16.0);
        }
        std::swap(now, next);
        std::fill(next.begin(), next.end(), Value());
    }
}

struct RgbValue {
    Rgb c;
    RgbValue operator+(const RgbValue& o) const { return {{c.r + o.c.r, c.g + o.c.g, c.b + o.c.b}}; }
    RgbValue operator*(double k) const { return {{c.r * k, c.g * k, c.b * k}}; }
};

} // namespace

Brush rampBrush(Ramp ramp, Tone tone) {
    return [ramp, tone](int x, int y) { return orderedStep(ramp, tone(x + 0.5, y + 0.5), x, y); };
}

Brush rampBrush(Ramp ramp, double tone) {
    return [ramp, tone](int x, int y) { return orderedStep(ramp, tone, x, y); };
}

void diffuseTone(Canvas& c, Box box, Ramp ramp, const Tone& tone, const Mask& mask) {
    diffuse<double>(c, box, mask, [&](int x, int y) { return std::clamp(tone(x + 0.5, y + 0.5), 0.0, 1.0) * (ramp.count - 1); },
                    [&](int x, int y, double v) {
                        int k = std::clamp(int(std::lround(v)), 0, ramp.count - 1);
                        c.set(x, y, ramp.at(k));
                        // Errors are kept small so that a clamped tone does not bleed far.
                        return std::clamp(v - k, -0.75, 0.75);
                    });
}

void diffuseField(Canvas& c, Box box, const IndexSet& set, const Field& field, const Mask& mask) {
    diffuse<RgbValue>(c, box, mask, [&](int x, int y) { return RgbValue{field(x + 0.5, y + 0.5)}; },
                      [&](int x, int y, RgbValue v) {
                          uint8_t k = c.palette().nearest(v.c, set);
                          c.set(x, y, k);
                          Rgb p = c.palette().rgb(k);
                          auto lim = [](double e) { return std::clamp(e, -24.0, 24.0); };
                          return RgbValue{{lim(v.c.r - p.r), lim(v.c.g - p.g), lim(v.c.b - p.b)}};
                      });
}

void orderedField(Canvas& c, Box box, const IndexSet& set, const Field& field, double spread, const Mask& mask) {
    int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
    int x1 = std::min(c.width(), box.x + box.w), y1 = std::min(c.height(), box.y + box.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (mask && !mask(x, y)) continue;
            Rgb f = field(x + 0.5, y + 0.5);
            double d = (bayer(x, y) - 0.5) * spread;
            c.set(x, y, c.palette().nearest({f.r + d, f.g + d, f.b + d}, set));
        }
}

void glaze(Canvas& c, Box box, const IndexSet& set, const Density& density, const Field& colour) {
    auto share = [&](int x, int y) { return std::clamp(density(x + 0.5, y + 0.5), 0.0, 1.0); };
    diffuseField(
        c, box, set, [&](double x, double y) { return mix(c.rgbAt(int(x), int(y)), colour(x, y), share(int(x), int(y))); },
        [&](int x, int y) { return share(x, y) > 0.04; });
}

void gradient(Canvas& c, Box box, Ramp ramp, double top, double bottom) {
    double h = std::max(1, int(box.h));
    diffuseTone(c, box, ramp, [&](double, double y) { return top + (bottom - top) * (y - box.y) / h; });
}

} // namespace kit::painter
