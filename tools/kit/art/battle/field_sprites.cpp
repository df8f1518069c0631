// Trees, scrub and the field objects of the battlefield: small models of boxes, roofs, cones
// and round clumps, turned and seen from the camera's pitch, shaded by a light from the upper
// left, outlined, in the screen's own colours. Sizes follow the view's scale: half a pixel a
// world unit at zoom 0, half that at each further step.
#include <algorithm>
#include <cmath>
#include <functional>

#include "data/art/battle.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

namespace {

using painter::IndexSet;
using painter::Rgb;

constexpr double Pitch = M_PI / 6;   // the camera looks down 30 degrees
constexpr double ZoomZeroScale = 0.5;

struct V3 {
    double x, y, z;   // x east, y up, z south (towards the camera at the first view)
};

V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 unit(V3 a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : a;
}

// The light, in the view's frame (x right, up, towards the viewer): from the upper left and a
// little from the viewer.
const V3 Light = unit({-0.55, 0.75, 0.45});

// A material: a run of colours from dark to light, and the entries it may use.
struct FieldMaterial {
    Rgb dark, light;
    IndexSet inks;
};

IndexSet range(int first, int last) {
    IndexSet s;
    for (int i = first; i <= last; ++i) s.add(i);
    return s;
}

IndexSet both(IndexSet a, const IndexSet& b) { return a.add(b); }

const FieldMaterial Leaves{{14, 34, 12}, {150, 172, 104}, both(range(64, 69), range(71, 76))};
const FieldMaterial Needles{{10, 28, 12}, {84, 110, 66}, both(range(64, 70), range(96, 98))};
const FieldMaterial WinterNeedles{{20, 28, 18}, {104, 112, 84}, both(range(64, 68), range(81, 86))};
const FieldMaterial Bark{{30, 20, 12}, {120, 92, 58}, range(32, 37)};
const FieldMaterial Twigs{{40, 32, 26}, {130, 118, 100}, both(range(32, 36), range(81, 88))};
const FieldMaterial Whitewash{{110, 104, 92}, {244, 238, 222}, both(range(48, 52), both(range(29, 31), range(86, 94)))};
const FieldMaterial Shingles{{34, 40, 56}, {128, 140, 160}, range(96, 106)};
const FieldMaterial Logs{{44, 30, 18}, {150, 118, 80}, both(range(32, 37), range(40, 42))};
const FieldMaterial BarnRed{{56, 12, 10}, {200, 60, 44}, both(range(17, 21), range(32, 33))};
const FieldMaterial DarkShingles{{40, 36, 30}, {140, 130, 116}, range(81, 90)};
const FieldMaterial Hay{{110, 84, 40}, {236, 206, 150}, both(range(40, 47), both(range(25, 28), IndexSet{}.add(56)))};
const FieldMaterial Rails{{50, 40, 30}, {150, 130, 104}, both(range(33, 37), range(83, 89))};
const FieldMaterial Stone{{62, 54, 46}, {196, 184, 166}, range(81, 94)};
const FieldMaterial Firewood{{50, 34, 20}, {190, 150, 100}, both(range(32, 37), range(40, 45))};
const FieldMaterial ScrubBrush{{16, 36, 14}, {120, 134, 80}, both(range(64, 69), range(32, 35))};

// Something painted: a screen polygon or a disc, with its tone at each pixel.
struct Shape {
    std::vector<std::pair<double, double>> ring;   // a polygon when not empty
    // A limb: from (ax, ay) width aw to (bx, by) width bw, never thinner than a pixel.
    bool limb = false;
    double ax = 0, ay = 0, aw = 0, bx = 0, by = 0, bw = 0;
    double cx = 0, cy = 0, r = 0;                   // else a disc
    const FieldMaterial* material = nullptr;
    std::function<double(double x, double y)> tone;
};

std::vector<std::pair<double, double>> limbRing(const Shape& s, double least);

// A model: faces and clumps in world units, turned and projected into shapes, farthest first.
class Model {
public:
    explicit Model(double turn) : c_(std::cos(turn)), s_(std::sin(turn)) {}

    // A flat face, its corners counter-clockwise seen from outside; hidden when it faces away.
    void face(std::vector<V3> points, const FieldMaterial& m, double relief = 1) {
        std::vector<V3> v;
        for (V3 p : points) v.push_back(view(p));
        // The normal in a right-handed frame: up the screen, not down.
        auto up = [](V3 p) { return V3{p.x, -p.y, p.z}; };
        V3 n = unit(cross(up(v[1]) - up(v[0]), up(v[2]) - up(v[0])));
        if (n.z <= 1e-6) return;
        const double t = std::clamp(0.42 + 0.55 * relief * dot(n, Light), 0.0, 1.0);
        Shape s;
        for (V3 p : v) s.ring.push_back({p.x, p.y});
        s.material = &m;
        s.tone = [t](double, double) { return t; };
        add(s, depthOf(v));
    }
    // A box from (x0, y0, z0) to (x1, y1, z1).
    void box(V3 a, V3 b, const FieldMaterial& m) {
        const double x0 = a.x, y0 = a.y, z0 = a.z, x1 = b.x, y1 = b.y, z1 = b.z;
        face({{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, m);   // top
        face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, m);   // south
        face({{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, m);   // north
        face({{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, m);   // east
        face({{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, m);   // west
    }
    // A gabled roof over x0..x1 by z0..z1 from eaves at y to the ridge at y + rise, the ridge
    // running north-south (along z) or east-west; gable ends in the walls' material.
    void roof(double x0, double x1, double z0, double z1, double y, double rise, bool ridgeAlongZ, const FieldMaterial& m,
              const FieldMaterial& walls, double overhang = 6) {
        if (ridgeAlongZ) {
            const double mx = (x0 + x1) / 2, a = x0 - overhang, b = x1 + overhang, f = z0 - overhang, g = z1 + overhang;
            const double ey = y - overhang * rise / ((x1 - x0) / 2);
            face({{a, ey, g}, {mx, y + rise, g}, {mx, y + rise, f}, {a, ey, f}}, m);
            face({{mx, y + rise, g}, {b, ey, g}, {b, ey, f}, {mx, y + rise, f}}, m);
            face({{x0, y, z1}, {x1, y, z1}, {mx, y + rise, z1}}, walls);
            face({{x1, y, z0}, {x0, y, z0}, {mx, y + rise, z0}}, walls);
            face({{a, ey, f}, {mx, y + rise, f}, {mx, y + rise, g}, {a, ey, g}}, m, 0.4);   // undersides
            face({{mx, y + rise, f}, {b, ey, f}, {b, ey, g}, {mx, y + rise, g}}, m, 0.4);
        } else {
            const double mz = (z0 + z1) / 2, a = z0 - overhang, b = z1 + overhang, f = x0 - overhang, g = x1 + overhang;
            const double ey = y - overhang * rise / ((z1 - z0) / 2);
            face({{f, ey, b}, {g, ey, b}, {g, y + rise, mz}, {f, y + rise, mz}}, m);
            face({{g, ey, a}, {f, ey, a}, {f, y + rise, mz}, {g, y + rise, mz}}, m);
            face({{x1, y, z1}, {x1, y, z0}, {x1, y + rise, mz}}, walls);
            face({{x0, y, z0}, {x0, y, z1}, {x0, y + rise, mz}}, walls);
        }
    }
    // A pyramid over a square base: a steeple, a haystack's top.
    void pyramid(double cx, double cz, double half, double y, double top, const FieldMaterial& m) {
        const V3 apex{cx, top, cz};
        const V3 nw{cx - half, y, cz - half}, ne{cx + half, y, cz - half}, se{cx + half, y, cz + half},
            sw{cx - half, y, cz + half};
        face({sw, se, apex}, m);
        face({se, ne, apex}, m);
        face({ne, nw, apex}, m);
        face({nw, sw, apex}, m);
    }
    // A round clump, lit as a ball.
    void clump(V3 centre, double r, const FieldMaterial& m, double lift = 0) {
        V3 c = view(centre);
        Shape s;
        s.cx = c.x;
        s.cy = c.y;
        s.r = r;
        s.material = &m;
        const double cx = c.x, cy = c.y;
        s.tone = [=](double x, double y) {
            const double u = (x - cx) / r, v = -(y - cy) / r, w = std::sqrt(std::max(0.0, 1 - u * u - v * v));
            return std::clamp(0.38 + lift + 0.5 * (u * Light.x + v * Light.y + w * Light.z), 0.0, 1.0);
        };
        add(s, c.z + r);
    }
    // A limb from a to b, width w at a narrowing to w2 at b, lit from the left.
    void limb(V3 a, V3 b, double w, double w2, const FieldMaterial& m) {
        V3 p = view(a), q = view(b);
        Shape s;
        s.limb = true;
        s.ax = p.x, s.ay = p.y, s.aw = w, s.bx = q.x, s.by = q.y, s.bw = w2;
        s.ring = limbRing(s, 0);
        s.material = &m;
        const double mx = (p.x + q.x) / 2, half = std::max(0.5, w / 2);
        s.tone = [=](double x, double) { return std::clamp(0.5 - 0.35 * (x - mx) / half, 0.1, 0.85); };
        add(s, (p.z + q.z) / 2);
    }
    // A cone standing at (x, y, z): a layer of a pine.
    void cone(V3 base, double r, double h, const FieldMaterial& m, double lift = 0) {
        V3 b = view(base), top = view({base.x, base.y + h, base.z});
        const double ry = r * std::sin(Pitch);
        Shape s;
        s.ring.push_back({top.x, top.y});
        for (int i = 0; i <= 16; ++i) {
            const double a = M_PI * i / 16;
            s.ring.push_back({b.x + r * std::cos(a), b.y + ry * std::sin(a)});
        }
        s.material = &m;
        const double cx = b.x;
        s.tone = [=](double x, double) { return std::clamp(0.45 + lift - 0.4 * (x - cx) / r, 0.05, 0.95); };
        add(s, b.z + r);
    }

    // Shapes farthest first.
    std::vector<Shape> shapes() {
        std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Shape> out;
        for (auto& [depth, index] : order_) out.push_back(shapes_[index]);
        return out;
    }

private:
    // Turned (clockwise seen from above), then into the view's frame in world units: x right,
    // y down the screen, z towards the viewer.
    V3 view(V3 p) const {
        const double x = p.x * c_ - p.z * s_, z = p.x * s_ + p.z * c_;
        return {x, z * std::sin(Pitch) - p.y * std::cos(Pitch), z * std::cos(Pitch) + p.y * std::sin(Pitch)};
    }
    static double depthOf(const std::vector<V3>& v) {
        double d = 0;
        for (V3 p : v) d += p.z;
        return d / double(v.size());
    }
    void add(Shape s, double depth) {
        order_.push_back({depth, shapes_.size()});
        shapes_.push_back(std::move(s));
    }

    double c_, s_;
    std::vector<Shape> shapes_;
    std::vector<std::pair<double, size_t>> order_;
};

// A limb's outline, at least least wide.
std::vector<std::pair<double, double>> limbRing(const Shape& s, double least) {
    const double dx = s.bx - s.ax, dy = s.by - s.ay, l = std::max(1e-6, std::hypot(dx, dy));
    const double nx = -dy / l, ny = dx / l, w = std::max(s.aw, least) / 2, w2 = std::max(s.bw, least) / 2;
    return {{s.ax + nx * w, s.ay + ny * w}, {s.bx + nx * w2, s.by + ny * w2}, {s.bx - nx * w2, s.by - ny * w2}, {s.ax - nx * w, s.ay - ny * w}};
}

bool insideRing(const std::vector<std::pair<double, double>>& ring, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto [xi, yi] = ring[i];
        const auto [xj, yj] = ring[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The shapes at a scale (pixels a world unit) into a sprite cut to its opaque pixels, the hot
// spot under the model's origin on its lowest opaque row, outlined when large enough.
SpriteSource render(const std::vector<Shape>& shapes, double scale, const painter::Palette& palette) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Shape& s : shapes) {
        if (s.ring.empty()) {
            left = std::min(left, s.cx - s.r), right = std::max(right, s.cx + s.r);
            top = std::min(top, s.cy - s.r), bottom = std::max(bottom, s.cy + s.r);
        }
        for (auto [x, y] : s.ring)
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const int ox = int(std::floor(left * scale)) - 1, oy = int(std::floor(top * scale)) - 1;
    const int w = int(std::ceil(right * scale)) - ox + 2, h = int(std::ceil(bottom * scale)) - oy + 2;
    std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
    for (const Shape& shape : shapes) {
        Shape s = shape;
        if (s.limb) s.ring = limbRing(s, 1.1 / scale);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The pixel's centre in world units of the view.
                const double wx = (x + ox + 0.5) / scale, wy = (y + oy + 0.5) / scale;
                const bool in = s.ring.empty() ? std::hypot(wx - s.cx, wy - s.cy) <= s.r : insideRing(s.ring, wx, wy);
                if (!in) continue;
                const double t = std::clamp(s.tone(wx, wy) + (painter::bayer(x, y) - 0.5) * 0.14, 0.0, 1.0);
                uint8_t ink = palette.nearest(painter::mix(s.material->dark, s.material->light, t), s.material->inks);
                px[size_t(y) * size_t(w) + size_t(x)] = ink == 0 ? 1 : ink;
            }
    }
    // Cut to the opaque pixels.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    SpriteSource out;
    if (x1 < 0) {   // too small to show: a single pixel of the first shape's colour
        x0 = x1 = std::clamp(-ox, 0, w - 1);
        y0 = y1 = std::clamp(-oy, 0, h - 1);
        px[size_t(y0) * size_t(w) + size_t(x0)] = palette.nearest(shapes[0].material->dark, shapes[0].material->inks);
    }
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels[size_t(y * out.width + x)] = px[size_t(y + y0) * size_t(w) + size_t(x + x0)];
    // The outline: the opaque pixels on the silhouette's edge darkened.
    if (out.height >= 10) {
        std::vector<uint8_t> edge = out.pixels;
        auto opaque = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < out.width && y < out.height && out.pixels[size_t(y * out.width + x)] != 0;
        };
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                if (opaque(x, y) && (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)))
                    edge[size_t(y * out.width + x)] = Umber;
        out.pixels = std::move(edge);
    }
    out.hotSpotX = int16_t(std::clamp(-ox - x0, 0, out.width - 1));
    out.hotSpotY = int16_t(out.height - 1);
    out.compress = true;
    return out;
}

double scaleOf(int zoom) { return ZoomZeroScale / double(1 << zoom); }

// --- Trees: leafy woods (kind 65), pines (kind 68) and the other woods; each bare or in leaf.

enum class TreeKind { Oak, Pine, Maple };

std::vector<Shape> treeModel(TreeKind kind, bool bare) {
    Model m(0);
    unsigned seed = 7 + unsigned(kind) * 31 + (bare ? 5 : 0);
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7FFF) / 32767.0;
    };
    if (kind == TreeKind::Pine) {
        m.limb({0, 0, 0}, {0, 30, 0}, 5, 4, Bark);
        const FieldMaterial& n = bare ? WinterNeedles : Needles;
        for (int k = 0; k < 4; ++k) {
            const double y = 14 + k * 17, r = 24 - k * 5;
            m.cone({0, y, 0.01 * k}, r, 28 - k * 2, n, k * 0.05);
        }
        return m.shapes();
    }
    const double height = kind == TreeKind::Oak ? 84 : 92;
    m.limb({0, 0, 0}, {0, height * 0.5, 0}, 7, 5, Bark);
    if (bare) {
        for (int k = 0; k < 9; ++k) {
            const double a = k * 2.4 + rnd(), y = height * (0.38 + 0.06 * (k % 5)), reach = 18 + rnd() * 12;
            const V3 from{0, y, 0}, to{std::cos(a) * reach, y + 18 + rnd() * 22, std::sin(a) * reach};
            m.limb(from, to, 3.2, 1.4, Twigs);
            m.limb(to, {to.x * 1.3, to.y + 10, to.z * 1.3}, 1.4, 1, Twigs);
        }
        m.limb({0, height * 0.45, 0}, {2, height, 0}, 4, 1.5, Twigs);
        return m.shapes();
    }
    const double crown = kind == TreeKind::Oak ? 30 : 24;
    for (int k = 0; k < 16; ++k) {
        const double a = rnd() * 2 * M_PI, d = rnd() * crown * 0.6;
        const double y = height * 0.62 + (rnd() - 0.5) * crown * (kind == TreeKind::Oak ? 0.8 : 1.3);
        m.clump({std::cos(a) * d, y, std::sin(a) * d}, crown * (0.42 + rnd() * 0.2), Leaves, kind == TreeKind::Maple ? 0.06 : 0);
    }
    return m.shapes();
}

// --- Field objects, each standing on its yard's centre, turned by frame x 45 degrees.

std::vector<Shape> farmhouse(double turn) {
    Model m(turn);
    m.box({-70, 0, -40}, {70, 44, 40}, Whitewash);
    m.roof(-70, 70, -40, 40, 44, 32, false, Shingles, Whitewash);
    m.box({40, 50, -10}, {52, 86, 2}, Stone);   // chimney
    m.box({-30, 0, 40}, {30, 4, 62}, Logs);     // porch floor
    return m.shapes();
}

std::vector<Shape> paddock(double turn) {
    Model m(turn);
    const double s = 100;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 5; ++k) {
            const double a = -s + k * 2 * s / 5, b = a + 2 * s / 5;
            auto rail = [&](double y) {
                if (side == 0) m.box({a, y, -s - 1.5}, {b, y + 3, -s + 1.5}, Rails);
                if (side == 1) m.box({a, y, s - 1.5}, {b, y + 3, s + 1.5}, Rails);
                if (side == 2) m.box({-s - 1.5, y, a}, {-s + 1.5, y + 3, b}, Rails);
                if (side == 3) m.box({s - 1.5, y, a}, {s + 1.5, y + 3, b}, Rails);
            };
            rail(8);
            rail(18);
        }
    for (auto [x, z] : {std::pair{-40.0, -30.0}, std::pair{35.0, 20.0}, std::pair{-20.0, 45.0}}) {
        m.clump({x, 16, z}, 18, Hay, 0.05);
        m.pyramid(x, z, 14, 24, 40, Hay);
    }
    return m.shapes();
}

std::vector<Shape> logCabin(double turn) {
    Model m(turn);
    m.box({-50, 0, -34}, {50, 30, 34}, Logs);
    m.roof(-50, 50, -34, 34, 30, 24, false, DarkShingles, Logs);
    m.box({-44, 20, -4}, {-34, 64, 6}, Stone);   // chimney at the west end
    return m.shapes();
}

std::vector<Shape> wellAndWoodpile(double turn) {
    Model m(turn);
    m.box({-40, 0, -10}, {-10, 10, 20}, Stone);             // the well's curb
    m.box({-38, 10, 2}, {-35, 30, 6}, Rails);                // its posts
    m.box({-15, 10, 2}, {-12, 30, 6}, Rails);
    m.roof(-42, -8, -6, 14, 30, 10, false, DarkShingles, Rails, 2);
    m.box({10, 0, -30}, {50, 14, 10}, Firewood);            // the woodpile
    m.box({14, 14, -26}, {46, 24, 6}, Firewood);
    return m.shapes();
}

std::vector<Shape> barn(double turn) {
    Model m(turn);
    m.box({-60, 0, -95}, {60, 56, 95}, BarnRed);
    m.roof(-60, 60, -95, 95, 56, 46, true, DarkShingles, BarnRed);
    m.box({-24, 0, 95}, {24, 40, 97}, Firewood);   // the big doors
    return m.shapes();
}

std::vector<Shape> church(double turn) {
    Model m(turn);
    m.box({-40, 0, -90}, {40, 46, 60}, Whitewash);
    m.roof(-40, 40, -90, 60, 46, 34, true, Shingles, Whitewash);
    m.box({-20, 0, 60}, {20, 96, 96}, Whitewash);     // the tower at the front
    m.pyramid(0, 78, 22, 96, 170, Shingles);          // its steeple
    return m.shapes();
}

std::vector<Shape> scrub() {
    Model m(0);
    m.clump({-14, 8, -4}, 12, ScrubBrush);
    m.clump({10, 7, -8}, 10, ScrubBrush);
    m.clump({0, 9, 6}, 13, ScrubBrush, 0.05);
    m.clump({20, 5, 8}, 8, ScrubBrush);
    return m.shapes();
}

} // namespace

std::map<int, SpriteSource> paintFieldSprites(const painter::Palette& palette) {
    std::map<int, SpriteSource> out;
    // Trees: bare at 33 (leafy woods), 38 (other woods), 43 (pines); in leaf at 48, 53, 58.
    const std::pair<int, TreeKind> kinds[3] = {{0, TreeKind::Oak}, {5, TreeKind::Maple}, {10, TreeKind::Pine}};
    for (bool bare : {true, false})
        for (auto [offset, kind] : kinds) {
            const std::vector<Shape> shapes = treeModel(kind, bare);
            for (int zoom = 0; zoom < 5; ++zoom)
                out[(bare ? battlesprite::BareTree : battlesprite::LeafyTree) + offset + zoom] = render(shapes, scaleOf(zoom), palette);
        }
    // Field objects: eight turns by five sizes (four for the paddock, never drawn farthest).
    const std::pair<int, std::function<std::vector<Shape>(double)>> objects[] = {
        {63, farmhouse}, {143, paddock}, {175, logCabin}, {255, wellAndWoodpile}, {295, barn}, {375, church}};
    for (const auto& [base, model] : objects)
        for (int frame = 0; frame < 8; ++frame) {
            const std::vector<Shape> shapes = model(frame * M_PI / 4);
            for (int zoom = 0; zoom < (base == 143 ? 4 : 5); ++zoom)
                out[base + 8 * zoom + frame] = render(shapes, scaleOf(zoom), palette);
        }
    const std::vector<Shape> bush = scrub();
    for (int zoom = 0; zoom < 4; ++zoom) out[415 + zoom] = render(bush, scaleOf(zoom), palette);
    return out;
}

} // namespace kit::art
