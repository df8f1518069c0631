// The armies on the battlefield: men on foot, riders, teams, guns and limbers, smoke, the
// fallen and the commands' flags. Each figure is a small 3-D model posed by its joints (body,
// head, arms, legs, musket, horse, gun, limber), turned to each of the eight directions and
// seen from the camera's pitch; every pixel is cast as a ray against the model's capsules,
// boxes and wheels, so every view is the same figure. Shaded by a light from the upper left,
// outlined in near black, in the screen's own colours only.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>

#include "data/art/battle.h"
#include "framework/core/error.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/palette.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

namespace {

using painter::IndexSet;
using painter::Rgb;

constexpr double Pitch = M_PI / 6;
constexpr double ZoomZeroScale = 0.5;   // pixels a world unit, as the scenery

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 unit(V3 a) {
    const double l = length(a);
    return l > 1e-12 ? a * (1 / l) : V3{0, 1, 0};
}

// The view: screen right, screen down and towards the viewer, in world units (x east, y up,
// z south). The camera looks north, down at 30 degrees.
const V3 Right{1, 0, 0};
const V3 Down{0, -std::cos(Pitch), std::sin(Pitch)};
const V3 Toward{0, std::sin(Pitch), std::cos(Pitch)};
// The light as the scenery's: from the upper left and a little from the viewer.
const V3 Light = unit(Right * -0.55 + Down * -0.75 + Toward * 0.45);

struct FigureMaterial {
    Rgb dark, light;
    IndexSet inks;
};

IndexSet inks(std::initializer_list<int> list) {
    IndexSet s;
    for (int i : list) s.add(i);
    return s;
}

// Dresses and gear. The face's inks are its own (no other material uses 43, 46 or 47), so a
// test can tell a figure facing the viewer from one walking away.
const FigureMaterial Face{{120, 80, 56}, {236, 200, 160}, inks({43, 46, 47})};
const FigureMaterial Hands{{110, 80, 56}, {200, 168, 130}, inks({44, 45, 36, 37})};
const FigureMaterial Hair{{30, 22, 14}, {90, 66, 40}, inks({32, 33, 34, 241})};
const FigureMaterial UnionCoat{{12, 18, 40}, {70, 92, 150}, inks({59, 58, 96, 97, 98, 99, 100, 240})};
const FigureMaterial UnionTrousers{{40, 56, 96}, {150, 178, 226}, inks({57, 61, 62, 101, 102, 103, 104, 105, 106, 107})};
const FigureMaterial UnionCap{{10, 14, 30}, {56, 72, 120}, inks({59, 96, 97, 98, 240})};
// 248, the lists' highlight and the greyed-out stipple, stays out of the figures' inks.
const FigureMaterial GreyCoat{{44, 44, 46}, {200, 200, 196}, inks({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 245, 246})};
const FigureMaterial Butternut{{60, 44, 26}, {206, 178, 130}, inks({34, 35, 36, 37, 40, 41, 42, 44, 45, 244})};
const FigureMaterial SlouchHat{{30, 24, 18}, {120, 100, 74}, inks({32, 33, 34, 35, 241, 249, 251})};
const FigureMaterial DriverCoat{{50, 46, 40}, {170, 158, 136}, inks({4, 5, 6, 7, 8, 246, 247, 250, 253})};
const FigureMaterial Leather{{14, 10, 8}, {80, 64, 48}, inks({240, 241, 251, 2, 3})};
const FigureMaterial Pack{{16, 16, 18}, {84, 80, 76}, inks({240, 241, 2, 3, 4, 5, 254})};
const FigureMaterial Stock{{40, 26, 14}, {150, 110, 66}, inks({32, 33, 34, 35, 36, 37})};
const FigureMaterial Steel{{40, 44, 50}, {220, 224, 230}, inks({5, 7, 9, 11, 13, 14, 255})};
const FigureMaterial Brass{{62, 50, 34}, {230, 190, 90}, inks({39, 56, 40, 42, 25})};
const FigureMaterial Iron{{12, 12, 14}, {110, 110, 116}, inks({240, 1, 2, 3, 4, 5, 6, 7})};
const FigureMaterial Olive{{24, 34, 18}, {120, 140, 90}, inks({64, 65, 66, 67, 68, 69, 71, 72})};
const FigureMaterial Bay{{34, 20, 10}, {170, 110, 60}, inks({32, 33, 34, 35, 36, 37, 40, 41})};
const FigureMaterial Chestnut{{50, 24, 12}, {190, 110, 64}, inks({17, 18, 32, 34, 35, 36, 37, 41})};
const FigureMaterial DarkHorse{{14, 12, 10}, {96, 80, 64}, inks({240, 241, 251, 249, 32, 33})};
// Powder smoke, a volley's and a gun's: a pale bank, not a heap of grey balls.
const FigureMaterial Smoke{{150, 150, 156}, {250, 250, 250}, inks({7, 8, 9, 10, 11, 12, 13, 14, 15, 255})};
const FigureMaterial Flash{{200, 90, 20}, {255, 250, 200}, inks({21, 56, 47, 255})};

struct Dress {
    const FigureMaterial* coat;
    const FigureMaterial* trousers;
    const FigureMaterial* hat;
    const FigureMaterial* pack;
    bool kepi;
};
const Dress UnionDress{&UnionCoat, &UnionTrousers, &UnionCap, &Pack, true};
const Dress GreyDress{&GreyCoat, &Butternut, &SlouchHat, &Stock, false};
const Dress CavalryGrey{&GreyCoat, &GreyCoat, &SlouchHat, &Leather, false};
const Dress DriverDress{&DriverCoat, &DriverCoat, &SlouchHat, &Leather, false};

// A number from 0 to 1 for n, the same on every machine.
double jitter(int n, int salt) {
    unsigned v = unsigned(n) * 2654435761u + unsigned(salt) * 40503u;
    v ^= v >> 13;
    v *= 1274126177u;
    v ^= v >> 16;
    return double(v & 0xFFFF) / 65535.0;
}

// --- The model: primitives cast against parallel rays.

struct Hit {
    double t = 1e30;
    V3 normal;
    V3 point;
    int prim = -1;
};

struct Prim {
    enum Kind { Capsule, Box, Wheel } kind = Capsule;
    V3 a, b;           // capsule ends; a box's or wheel's centre in a
    double r = 0;      // capsule or wheel radius
    V3 u, v, w;        // box axes (unit), half extents in size; a wheel's axis in u
    V3 size;
    int spokes = 0;    // a wheel's spokes; 0 for a solid disc
    double spokeTurn = 0;
    const FigureMaterial* material = nullptr;
    const FigureMaterial* front = nullptr;   // a head: the face on its front
    V3 forward;
    double density = 1;   // a cloud thins by dissolving in clumps
    bool soft = false;    // a cloud: shaded softly, its edge dissolving, so that puffs merge
    bool glow = false;    // a flash: it shines through whatever lies before it
    bool thin = false;    // kept a pixel wide at every size
};

class Model {
public:
    std::vector<Prim> prims;

    void capsule(V3 a, V3 b, double r, const FigureMaterial& m, bool thin = false) {
        Prim p;
        p.kind = Prim::Capsule;
        p.a = a, p.b = b, p.r = r, p.material = &m, p.thin = thin;
        prims.push_back(p);
    }
    void sphere(V3 c, double r, const FigureMaterial& m) { capsule(c, c, r, m); }
    void head(V3 c, double r, V3 forward) {
        Prim p;
        p.kind = Prim::Capsule;
        p.a = p.b = c, p.r = r, p.material = &Hair, p.front = &Face, p.forward = forward;
        prims.push_back(p);
    }
    // A box centred at c with axes u (length), v, w = u x v and half extents.
    void box(V3 c, V3 u, V3 v, V3 half, const FigureMaterial& m) {
        Prim p;
        p.kind = Prim::Box;
        p.a = c, p.u = unit(u), p.v = unit(v - p.u * dot(v, p.u)), p.material = &m;
        p.w = cross(p.u, p.v);
        p.size = half;
        prims.push_back(p);
    }
    void wheel(V3 c, V3 axis, double r, double halfWidth, const FigureMaterial& m, int spokes, double turn) {
        Prim p;
        p.kind = Prim::Wheel;
        p.a = c, p.u = unit(axis), p.r = r, p.size = {halfWidth, 0, 0}, p.material = &m, p.spokes = spokes, p.spokeTurn = turn;
        prims.push_back(p);
    }
    void cloud(V3 c, double r, double density) {
        sphere(c, r, Smoke);
        prims.back().density = density;
        prims.back().soft = true;
    }
    // Every primitive moved by d.
    void shift(V3 d) {
        for (Prim& p : prims) p.a = p.a + d, p.b = p.b + d;
    }
    double lowest() const {
        double y = 1e9;
        for (const Prim& p : prims)
            if (p.kind == Prim::Capsule) y = std::min({y, p.a.y - p.r, p.b.y - p.r});
        return y;
    }
    // Turned clockwise (seen from above) by an angle about the origin.
    void turn(double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        auto t = [&](V3 p) { return V3{p.x * c - p.z * s, p.y, p.x * s + p.z * c}; };
        for (Prim& p : prims) {
            p.a = t(p.a), p.b = t(p.b), p.u = t(p.u), p.v = t(p.v), p.w = t(p.w), p.forward = t(p.forward);
        }
    }
};

// --- Casting rays: the screen's rays run parallel, away from the viewer.

V3 perpendicularTo(V3 u) { return unit(cross(u, std::abs(u.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0})); }

bool sphereHit(V3 c, double r, V3 ro, V3 rd, double& t, V3& n) {
    const V3 oc = ro - c;
    const double b = dot(oc, rd), h = b * b - (dot(oc, oc) - r * r);
    if (h < 0) return false;
    t = -b - std::sqrt(h);
    n = unit(ro + rd * t - c);
    return true;
}

bool capsuleHit(const Prim& p, double r, V3 ro, V3 rd, double& best, V3& normal) {
    bool found = false;
    double t;
    V3 n;
    for (V3 c : {p.a, p.b})
        if (sphereHit(c, r, ro, rd, t, n) && t < best) best = t, normal = n, found = true;
    const V3 ba = p.b - p.a, oa = ro - p.a;
    const double baba = dot(ba, ba);
    if (baba < 1e-9) return found;
    const double bard = dot(ba, rd), baoa = dot(ba, oa), rdoa = dot(rd, oa), oaoa = dot(oa, oa);
    const double a = baba - bard * bard, b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - r * r * baba;
    const double h = b * b - a * c;
    if (h >= 0 && a > 1e-9) {
        t = (-b - std::sqrt(h)) / a;
        const double y = baoa + t * bard;
        if (y > 0 && y < baba && t < best) {
            best = t, normal = unit(oa + rd * t - ba * (y / baba)), found = true;
        }
    }
    return found;
}

bool boxHit(const Prim& p, V3 ro, V3 rd, double& best, V3& normal) {
    const V3 d = ro - p.a;
    const V3 axes[3] = {p.u, p.v, p.w};
    const double half[3] = {p.size.x, p.size.y, p.size.z};
    double near = -1e30, far = 1e30;
    V3 nn;
    for (int i = 0; i < 3; ++i) {
        const double o = dot(d, axes[i]), dir = dot(rd, axes[i]);
        if (std::abs(dir) < 1e-12) {
            if (std::abs(o) > half[i]) return false;
            continue;
        }
        double t1 = (-half[i] - o) / dir, t2 = (half[i] - o) / dir;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > near) near = t1, nn = axes[i] * (dir > 0 ? -1 : 1);
        far = std::min(far, t2);
    }
    if (near > far || near >= best) return false;
    best = near, normal = nn;
    return true;
}

// A wheel: a short cylinder whose face shows its spokes; the gaps between them let the ray on.
bool wheelHit(const Prim& p, V3 ro, V3 rd, double& best, V3& normal) {
    const V3 d = ro - p.a;
    const double ou = dot(d, p.u), du = dot(rd, p.u);
    const V3 dp = d - p.u * ou, rp = rd - p.u * du;
    double near = -1e30, far = 1e30;
    const double a = dot(rp, rp), b = dot(dp, rp), c = dot(dp, dp) - p.r * p.r;
    bool side = false;
    if (a < 1e-12) {
        if (c > 0) return false;
    } else {
        const double h = b * b - a * c;
        if (h < 0) return false;
        near = (-b - std::sqrt(h)) / a, far = (-b + std::sqrt(h)) / a, side = true;
    }
    const double hw = p.size.x;
    if (std::abs(du) < 1e-12) {
        if (std::abs(ou) > hw) return false;
    } else {
        double s1 = (-hw - ou) / du, s2 = (hw - ou) / du;
        if (s1 > s2) std::swap(s1, s2);
        if (s1 > near) near = s1, side = false;
        far = std::min(far, s2);
    }
    if (near > far || near >= best) return false;
    const V3 q = d + rd * near, qp = q - p.u * dot(q, p.u);
    if (!side && p.spokes > 0) {
        const double rho = length(qp) / p.r;
        if (rho > 0.2 && rho < 0.8) {
            const V3 e1 = perpendicularTo(p.u), e2 = cross(p.u, e1);
            const double step = 2 * M_PI / p.spokes;
            double ang = std::atan2(dot(qp, e2), dot(qp, e1)) + p.spokeTurn;
            ang = std::fmod(ang + 100 * step, step);
            if (std::min(ang, step - ang) * rho * p.r > 1.1) return false;
        }
    }
    best = near;
    normal = side ? unit(qp) : p.u * (du > 0 ? -1 : 1);
    return true;
}

struct Painted {
    SpriteSource sprite;   // cut to its pixels
    int groundX = 0, groundY = 0;
};

// The model at a scale (pixels a world unit): each pixel sampled by s x s rays, kept where
// enough of them strike, coloured by the part most of them strike, shaded and dithered.
Painted render(const Model& model, double scale, const painter::Palette& palette, bool outline) {
    const int s = scale < 0.2 ? 4 : 3;
    const double least = 0.42 / scale, leastThin = 0.5 / scale;
    struct Bounds {
        double x0, y0, x1, y1;
    };
    std::vector<Bounds> bounds;
    std::vector<double> radius;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Prim& p : model.prims) {
        double r = p.r;
        if (p.kind == Prim::Capsule) r = std::max(p.r, p.thin ? leastThin : least);
        radius.push_back(r);
        Bounds b{1e9, 1e9, -1e9, -1e9};
        auto take = [&](V3 q, double pad) {
            const double x = dot(q, Right), y = dot(q, Down);
            b.x0 = std::min(b.x0, x - pad), b.x1 = std::max(b.x1, x + pad);
            b.y0 = std::min(b.y0, y - pad), b.y1 = std::max(b.y1, y + pad);
        };
        if (p.kind == Prim::Capsule) {
            take(p.a, r), take(p.b, r);
        } else if (p.kind == Prim::Wheel) {
            take(p.a, p.r + p.size.x);
        } else {
            for (int k = 0; k < 8; ++k)
                take(p.a + p.u * (k & 1 ? p.size.x : -p.size.x) + p.v * (k & 2 ? p.size.y : -p.size.y) +
                         p.w * (k & 4 ? p.size.z : -p.size.z),
                     0);
        }
        bounds.push_back(b);
        left = std::min(left, b.x0), right = std::max(right, b.x1), top = std::min(top, b.y0), bottom = std::max(bottom, b.y1);
    }
    left = std::min(left, 0.0), right = std::max(right, 0.0), top = std::min(top, 0.0), bottom = std::max(bottom, 0.0);
    const int ox = int(std::floor(left * scale)) - 2, oy = int(std::floor(top * scale)) - 2;
    const int w = int(std::ceil(right * scale)) - ox + 3, h = int(std::ceil(bottom * scale)) - oy + 3;
    std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
    std::vector<int> count(model.prims.size());
    std::vector<double> tone(model.prims.size());
    std::vector<int> faceCount(model.prims.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::fill(count.begin(), count.end(), 0);
            std::fill(tone.begin(), tone.end(), 0.0);
            std::fill(faceCount.begin(), faceCount.end(), 0);
            int hits = 0;
            for (int j = 0; j < s; ++j)
                for (int i = 0; i < s; ++i) {
                    const double sx = (x + ox + (i + 0.5) / s) / scale, sy = (y + oy + (j + 0.5) / s) / scale;
                    const V3 ro = Right * sx + Down * sy + Toward * 2000, rd = Toward * -1;
                    double best = 1e30;
                    V3 normal;
                    int which = -1;
                    for (size_t k = 0; k < model.prims.size(); ++k) {
                        const Bounds& b = bounds[k];
                        if (sx < b.x0 || sx > b.x1 || sy < b.y0 || sy > b.y1) continue;
                        const Prim& p = model.prims[k];
                        bool hit = false;
                        if (p.glow) {
                            double own = 1e30;
                            if (capsuleHit(p, radius[k], ro, rd, own, normal)) best = -1e30, which = int(k);
                            continue;
                        }
                        if (p.kind == Prim::Capsule)
                            hit = capsuleHit(p, radius[k], ro, rd, best, normal);
                        else if (p.kind == Prim::Box)
                            hit = boxHit(p, ro, rd, best, normal);
                        else
                            hit = wheelHit(p, ro, rd, best, normal);
                        if (hit) which = int(k);
                    }
                    if (which < 0) continue;
                    ++hits;
                    const Prim& p = model.prims[size_t(which)];
                    const double lit = std::max(0.0, dot(normal, Light)), facing = std::max(0.0, dot(normal, Toward));
                    ++count[size_t(which)];
                    // A cloud is lit as one mass: brighter the higher, each puff only a little
                    // by its own face.
                    const double height = std::clamp(dot(ro + rd * best, V3{0, 1, 0}) / 100, 0.0, 1.0);
                    tone[size_t(which)] += p.soft ? 0.46 + 0.36 * height + 0.2 * lit : std::clamp(0.16 + 0.74 * lit + 0.14 * facing, 0.0, 1.0);
                    if (p.front && dot(normal, p.forward) > 0.3 && normal.y < 0.55) ++faceCount[size_t(which)];
                    if (p.kind == Prim::Wheel) {
                        const V3 q = ro + rd * best - p.a;
                        if (length(q - p.u * dot(q, p.u)) > p.r * 0.8) faceCount[size_t(which)] += 1;
                    }
                }
            size_t top1 = 0;
            for (size_t k = 1; k < count.size(); ++k)
                if (count[k] > count[top1]) top1 = k;
            const Prim& p = model.prims[top1];
            const bool thin = p.thin && count[top1] > 0;
            if (hits * 10 < s * s * (thin ? 3 : 5)) continue;
            if (p.soft) {
                // Thinned in clumps, not in a pattern: the rank's puffs overlap a file apart, and
                // ordered patterns offset by a file would show as stripes of denser smoke.
                const double keep = p.density * std::min(1.0, 1.5 * hits / (s * s) - 0.3);
                const double clump = 0.7 * painter::valueNoise(x / 2.5, y / 2.5, 29) + 0.3 * jitter(y * 977 + x, 31);
                if (keep < 1 && clump >= keep) continue;
            }
            const FigureMaterial* m = p.material;
            if (p.front && faceCount[top1] * 3 > count[top1]) m = p.front;
            if (p.kind == Prim::Wheel && faceCount[top1] * 2 > count[top1]) m = &Iron;
            const double t = std::clamp(tone[top1] / count[top1] + (painter::bayer(x, y) - 0.5) * 0.12, 0.0, 1.0);
            const uint8_t ink = palette.nearest(painter::mix(m->dark, m->light, t), m->inks);
            px[size_t(y) * size_t(w) + size_t(x)] = ink == 0 ? 1 : ink;
        }
    if (outline) {
        std::vector<uint8_t> edge = px;
        auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && px[size_t(y) * size_t(w) + size_t(x)]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!opaque(x, y) && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)))
                    edge[size_t(y) * size_t(w) + size_t(x)] = Ink;
        px = std::move(edge);
    }
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    Painted out;
    if (x1 < 0)   // nothing struck enough: one pixel at the ground point
        px[size_t(-oy) * size_t(w) + size_t(-ox)] = model.prims.empty() ? Ink : model.prims[0].material->inks.indices()[0];
    // The hot spot lies inside the sprite even when the picture (smoke) stands off its point.
    x0 = std::min(x0, -ox), x1 = std::max(x1, -ox), y0 = std::min(y0, -oy), y1 = std::max(y1, -oy);
    SpriteSource& sp = out.sprite;
    sp.width = x1 - x0 + 1;
    sp.height = y1 - y0 + 1;
    sp.pixels.resize(size_t(sp.width) * size_t(sp.height));
    for (int y = 0; y < sp.height; ++y)
        for (int x = 0; x < sp.width; ++x) sp.pixels[size_t(y * sp.width + x)] = px[size_t(y + y0) * size_t(w) + size_t(x + x0)];
    out.groundX = -ox - x0;
    out.groundY = -oy - y0;
    return out;
}

// --- Figures, built facing away from the viewer (north, -z) with their right hand east: the
// model's own frame is right, up, forward.

V3 P(double right, double up, double forward) { return {right, up, -forward}; }

// The elbow (or knee) between a root and a target, bent towards the pole.
V3 joint(V3 root, V3 target, double l1, double l2, V3 pole) {
    V3 d = target - root;
    const double dist = std::clamp(length(d), 1e-6, l1 + l2 - 1e-3);
    const V3 axis = unit(d);
    const double a = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist), h = std::sqrt(std::max(0.0, l1 * l1 - a * a));
    const V3 bend = unit(pole - axis * dot(pole, axis));
    return root + axis * a + bend * h;
}

// A limb hanging from a root, swung forward by a and bent back at its middle joint by k.
std::pair<V3, V3> swing(V3 root, double l1, double l2, double a, double k) {
    const V3 mid = root + P(0, -l1 * std::cos(a), l1 * std::sin(a));
    return {mid, mid + P(0, -l2 * std::cos(a - k), l2 * std::sin(a - k))};
}

struct ManPose {
    double leftLeg = 0, leftKnee = 0, rightLeg = 0, rightKnee = 0;
    double lean = 0;
    V3 rightHand, leftHand, rightPole{1, 0, 1}, leftPole{-1, 0, 1};
    bool musket = true;
    V3 butt, muzzle;
    bool bayonet = false;
    bool rammer = false;
    V3 rammerFrom, rammerTo;
    V3 look;   // the head turned a little
};

void addHat(Model& m, V3 head, const Dress& dress) {
    if (dress.kepi) {
        m.wheel(head + P(0, 3.2, -0.2), P(0, 1, 0.3), 3.3, 2.2, *dress.hat, 0, 0);
        m.box(head + P(0, 1.6, 3.4), P(1, 0, 0), P(0, 0, 1), {2.6, 1.4, 0.4}, Leather);
    } else {
        m.wheel(head + P(0, 2.9, -0.4), P(0, 1, 0), 4.9, 0.5, *dress.hat, 0, 0);
        m.wheel(head + P(0, 4.3, -0.2), P(0, 1, 0), 3.4, 1.5, *dress.hat, 0, 0);
    }
}

void addMan(Model& m, const Dress& dress, const ManPose& pose) {
    const double hipY = 26.5;
    for (int side : {-1, 1}) {
        const V3 hip = P(3 * side, hipY, 0);
        const auto [knee, ankle] = swing(hip, 12, 12, side < 0 ? pose.leftLeg : pose.rightLeg, side < 0 ? pose.leftKnee : pose.rightKnee);
        m.capsule(hip, knee, 2.5, *dress.trousers);
        m.capsule(knee, ankle, 2.1, *dress.trousers);
        m.capsule(ankle + P(0, -0.6, -0.8), ankle + P(0, -0.9, 3.2), 1.5, Leather);
    }
    const V3 pelvis = P(0, hipY + 1, 0), chest = pelvis + P(0, 12.5 * std::cos(pose.lean), 12.5 * std::sin(pose.lean));
    for (int side : {-1, 1}) m.capsule(pelvis + P(2.1 * side, 0, 0), chest + P(2.5 * side, 0, 0), 3.7, *dress.coat);
    m.box(chest + P(0, -4.5, -4.4), P(1, 0, 0), P(0, 1, 0), {4.2, 4.3, 1.8}, *dress.pack);
    const V3 head = chest + P(0, 5.6, 0.8 + 2 * pose.lean) + pose.look;
    m.head(head, 3.9, P(0, 0, 1));
    addHat(m, head, dress);
    for (int side : {-1, 1}) {
        const V3 shoulder = chest + P(5.3 * side, -0.8, 0);
        const V3 hand = side > 0 ? pose.rightHand : pose.leftHand;
        const V3 elbow = joint(shoulder, hand, 10.5, 10, side > 0 ? pose.rightPole : pose.leftPole);
        m.capsule(shoulder, elbow, 2.0, *dress.coat);
        m.capsule(elbow, hand, 1.8, *dress.coat);
        m.sphere(hand, 1.5, Hands);
    }
    if (pose.musket) {
        const V3 along = pose.muzzle - pose.butt;
        m.capsule(pose.butt, pose.butt + along * 0.42, 1.25, Stock, true);
        m.capsule(pose.butt + along * 0.42, pose.muzzle, 0.8, Steel, true);
        if (pose.bayonet) m.capsule(pose.muzzle, pose.muzzle + unit(along) * 12, 0.5, Steel, true);
    }
    if (pose.rammer) m.capsule(pose.rammerFrom, pose.rammerTo, 0.5, Steel, true);
}

enum class FootPose { Loading, Aiming, Marching, Charging, Standing };

ManPose footPose(FootPose kind, int frame) {
    ManPose p;
    const double phase = 2 * M_PI * frame / 6;
    switch (kind) {
    case FootPose::Standing:
        p.butt = P(7, 0.3, 1.8), p.muzzle = P(7, 40.3, 1.2);
        p.rightHand = P(6.6, 27, 1.8), p.rightPole = P(0.3, 0, -1);
        p.leftHand = P(-6.3, 19.5, 0.5), p.leftPole = P(-0.3, 0, -1);
        break;
    case FootPose::Marching: {
        p.leftLeg = 0.42 * std::sin(phase), p.leftKnee = 0.7 * std::max(0.0, std::cos(phase));
        p.rightLeg = -p.leftLeg, p.rightKnee = 0.7 * std::max(0.0, -std::cos(phase));
        p.butt = P(5.6, 25, 3.2), p.muzzle = P(6.0, 64, -1.5);
        p.rightHand = P(5.8, 26.5, 3.4), p.rightPole = P(1, -0.3, -0.6);
        const double swingArm = -0.38 * std::sin(phase);
        p.leftHand = P(-6.4, 39.5 - 17 * std::cos(swingArm), 17 * std::sin(swingArm)), p.leftPole = P(-0.2, 0, -1);
        break;
    }
    case FootPose::Charging:
        p.leftLeg = 0.68 * std::sin(phase), p.leftKnee = 1.1 * std::max(0.0, std::cos(phase));
        p.rightLeg = -p.leftLeg, p.rightKnee = 1.1 * std::max(0.0, -std::cos(phase));
        p.lean = 0.32;
        p.butt = P(4.2, 26, -5), p.muzzle = P(1.8, 33, 33), p.bayonet = true;
        p.rightHand = P(4.3, 27.5, -2.5), p.rightPole = P(1, -0.4, -0.6);
        p.leftHand = P(2.3, 31.5, 17), p.leftPole = P(-1, -1, 0);
        break;
    case FootPose::Aiming:
        p.leftLeg = 0.28, p.leftKnee = 0.12, p.rightLeg = -0.22;
        p.butt = P(4.4, 38, 0.5), p.muzzle = P(2.6, 39.2, 41);
        p.rightHand = P(4.5, 36.8, 3.6), p.rightPole = P(1, -0.2, 0);
        p.leftHand = P(2.9, 37.8, 18), p.leftPole = P(-0.6, -1, 0);
        p.look = P(1.2, -0.6, 0.4);
        break;
    case FootPose::Loading:
        p.leftLeg = 0.1, p.rightLeg = -0.1;
        p.butt = P(-1.5, 0.3, 7.5), p.muzzle = P(-1.1, 40.3, 9.6);
        p.leftHand = P(-1.6, 29, 8.4), p.leftPole = P(-1, -0.3, 0);
        p.rammer = true;
        if (frame == 0) {
            p.rightHand = P(0.2, 55, 9.5), p.rammerFrom = P(-1, 40, 9.6), p.rammerTo = P(0.3, 57.5, 9.5);
        } else {
            p.rightHand = P(-0.4, 42.5, 9.5), p.rammerFrom = P(-1, 27, 9.6), p.rammerTo = P(-0.4, 44.5, 9.5);
        }
        p.rightPole = P(1, 0, -0.4);
        break;
    }
    return p;
}

// Standing on the ground: the lowest part touches y = 0.
void ground(Model& m) { m.shift({0, -m.lowest(), 0}); }

// --- Horses: walking (four beats), galloping, halted or resting with the head low.

enum class Gait { Halted, Walk, Gallop, Rest };

void addHorse(Model& m, const FigureMaterial& coat, Gait gait, int frame, double across = 0) {
    const double t = frame / 10.0;
    const bool gallop = gait == Gait::Gallop;
    m.capsule(P(across, 33, -13), P(across, 34, 12), 9.5, coat);
    const V3 poll = gait == Gait::Rest ? P(across, 48, 26) : gallop ? P(across, 48, 27) : P(across, 52, 23);
    m.capsule(P(across, 37, 14), poll, 5.6, coat);
    m.capsule(P(across, 40, 13), poll + P(0, 1.8, -1.4), 2.4, DarkHorse);   // the mane
    const V3 muzzle = gait == Gait::Rest ? P(across, 39, 32) : gallop ? P(across, 43, 35) : P(across, 45, 31);
    m.capsule(poll, muzzle, 3.5, coat);
    m.capsule(poll + P(0, 2, -0.5), poll + P(0, 5, -1), 1.2, coat);   // the ears
    if (gallop)
        m.capsule(P(across, 36, -20), P(across, 32, -31), 2.4, DarkHorse);
    else
        m.capsule(P(across, 35, -20), P(across, 21, -23), 2.4, DarkHorse);
    struct Leg {
        double right, forward, phase;
        bool front;
    };
    const Leg legs[4] = {{-3.6, -11, 0, false}, {-3.6, 11, gallop ? 0.45 : 0.25, true}, {3.6, -11, gallop ? 0.12 : 0.5, false},
                         {3.6, 11, gallop ? 0.57 : 0.75, true}};
    for (const Leg& l : legs) {
        double a = 0, k = 0;
        if (gait == Gait::Walk || gallop) {
            const double phi = 2 * M_PI * (l.phase + t);
            a = (gallop ? 0.62 : 0.34) * std::sin(phi);
            k = (gallop ? 1.3 : 0.8) * std::max(0.0, std::cos(phi));
        } else if (gait == Gait::Rest) {
            a = l.front ? 0.06 : -0.06;
        }
        const V3 hip = P(across + l.right, l.front ? 29 : 30.5, l.forward);
        const auto [knee, hoof] = swing(hip, 11, 12.5, a, l.front ? k : -k * 0.6);
        m.capsule(hip, knee, 3.0, coat);
        m.capsule(knee, hoof, 1.7, l.front ? coat : coat);
        m.sphere(hoof + P(0, 0.6, 0.4), 2.0, DarkHorse);
    }
}

enum class RiderArms { Sabre, Reins, Charge, Driver };

void addRider(Model& into, const Dress& dress, RiderArms arms, double lean, double bob = 0) {
    Model m;
    m.box(P(0, 39.6, -1), P(1, 0, 0), P(0, 1, 0), {8.8, 1.3, 7}, Leather);
    for (int side : {-1, 1}) {
        const V3 hip = P(3 * side, 41.5, -1), knee = P(8.6 * side, 35, 6), foot = P(8.8 * side, 25, 3.5);
        m.capsule(hip, knee, 2.5, *dress.trousers);
        m.capsule(knee, foot, 2.1, Leather);
        m.capsule(foot, foot + P(0, -0.5, 3.5), 1.5, Leather);
    }
    const V3 pelvis = P(0, 42.5, -1), chest = pelvis + P(0, 12.5 * std::cos(lean), 12.5 * std::sin(lean));
    for (int side : {-1, 1}) m.capsule(pelvis + P(2.1 * side, 0, 0), chest + P(2.5 * side, 0, 0), 3.7, *dress.coat);
    const V3 head = chest + P(0, 5.6, 0.8 + 2 * lean);
    m.head(head, 3.9, P(0, 0, 1));
    addHat(m, head, dress);
    for (int side : {-1, 1}) {
        const V3 shoulder = chest + P(5.3 * side, -0.8, 0);
        V3 hand = P(2.6 * side, 45, 9.5), pole = P(side, -1, -0.6);
        if (side > 0 && arms == RiderArms::Charge) hand = P(5.5, 50 + 4 * lean, 15), pole = P(1, -0.3, -0.3);
        if (side > 0 && arms == RiderArms::Sabre) hand = P(5, 46.5, 6), pole = P(1, -0.5, -0.4);
        const V3 elbow = joint(shoulder, hand, 10.5, 10, pole);
        m.capsule(shoulder, elbow, 2.0, *dress.coat);
        m.capsule(elbow, hand, 1.8, *dress.coat);
        m.sphere(hand, 1.5, Hands);
        if (side > 0 && arms == RiderArms::Charge) m.capsule(hand, hand + unit(P(0.05, 0.3, 1)) * 22, 0.7, Steel, true);
        if (side > 0 && arms == RiderArms::Sabre) m.capsule(hand, hand + unit(P(0.15, 1, -0.35)) * 22, 0.7, Steel, true);
    }
    if (arms == RiderArms::Reins || arms == RiderArms::Sabre) m.capsule(P(-6, 41, 1), P(-6.5, 30, -13), 0.9, Iron, true);
    m.shift({0, 4.5 + bob, 0});   // on the horse's back
    into.prims.insert(into.prims.end(), m.prims.begin(), m.prims.end());
}

// --- Guns, limbers and their wheels.

const FigureMaterial Charred{{12, 10, 8}, {100, 84, 66}, inks({240, 241, 251, 249, 32, 33, 2, 3})};

void addBarrel(Model& m, int gunClass, V3 breech, V3 forward, double up, const FigureMaterial* over = nullptr) {
    const V3 f = unit(forward);
    const double length = gunClass == 1 ? 40 : gunClass == 2 ? 26 : 36, r = gunClass == 1 ? 2.4 : gunClass == 2 ? 3.0 : 3.2;
    const FigureMaterial& metal = over ? *over : gunClass == 1 ? Iron : Brass;
    const V3 muzzle = breech + f * length + V3{0, up, 0};
    m.capsule(breech, muzzle, r, metal);
    m.sphere(gunClass == 1 ? breech + f * 3 : muzzle, gunClass == 1 ? 3.6 : r + 0.6, metal);
    m.sphere(breech - f * 1.5, 1.8, metal);
}

void addWheels(Model& m, V3 axle, double r, bool spokes, double turn, const FigureMaterial& wood) {
    for (int side : {-1, 1}) m.wheel(axle + P(10.5 * side, 0, 0), P(1, 0, 0), r, 1.3, wood, spokes ? 12 : 0, turn);
    m.capsule(axle + P(-10.5, 0, 0), axle + P(10.5, 0, 0), 1.5, Iron);
}

// The gun in action: muzzle forward, trail on the ground behind.
void gunInAction(Model& m, int gunClass, bool spokes) {
    const double wheel = gunClass == 2 ? 15 : 17;
    const V3 axle = P(0, wheel, 0), end = P(0, 2, -46);
    addWheels(m, axle, wheel, spokes, 0, Olive);
    m.box((axle + end) * 0.5, end - axle, P(1, 0, 0), {length(end - axle) / 2, 3.2, 2.4}, Olive);
    addBarrel(m, gunClass, axle + P(0, 4.5, -9), P(0, 0, 1), 0.8);
}

// Limbered: the limber ahead with its chest and pole, the gun trailing with its muzzle back.
void gunAndLimber(Model& m, int gunClass, int frame, bool spokes) {
    const double turn = frame * M_PI / 12;
    addWheels(m, P(0, 17, 18), 17, spokes, turn, Olive);
    m.box(P(0, 30, 18), P(1, 0, 0), P(0, 1, 0), {11, 6, 8}, Olive);
    m.box(P(0, 36.5, 18), P(1, 0, 0), P(0, 1, 0), {11.5, 0.8, 8.5}, Charred);
    m.capsule(P(0, 22, 26), P(0, 28, 52), 1.4, Olive);
    const double wheel = gunClass == 2 ? 15 : 17;
    const V3 axle = P(0, wheel, -28), hook = P(0, 17, 6);
    addWheels(m, axle, wheel, spokes, -turn, Olive);
    m.box((axle + hook) * 0.5, hook - axle, P(1, 0, 0), {length(hook - axle) / 2, 3.2, 2.4}, Olive);
    addBarrel(m, gunClass, axle + P(0, 4.5, 8), P(0, 0, -1), 1);
    if (frame == 1) m.shift({0, 1.6, 0});
}

void wreckedGun(Model& m) {
    addBarrel(m, 0, P(-5, 3.4, -12), P(0.35, 0, 1), 0, &Iron);
    m.wheel(P(15, 1.4, -6), P(0, 1, 0), 18, 1.2, Charred, 12, 0.3);
    m.wheel(P(-13, 14, 4), P(1, 0.5, 0.25), 17, 1.2, Olive, 12, 0);
    m.box(P(-2, 2.6, -26), P(0.3, 0, -1), P(1, 0, 0), {17, 2.4, 3.2}, Charred);
}

void deadHorse(Model& m) {
    m.capsule(P(0, 8, -13), P(0, 8.5, 12), 8, Bay);
    m.capsule(P(0, 8, 13), P(-3, 5, 24), 4.4, Bay);
    m.capsule(P(-3, 4.5, 25), P(-4, 3.5, 33), 3.1, Bay);
    m.capsule(P(0, 8, -20), P(3, 2, -28), 2.2, DarkHorse);
    for (auto [f, lift] : {std::pair{10.0, 0.0}, std::pair{7.0, 3.0}, std::pair{-10.0, 0.0}, std::pair{-13.0, 3.0}}) {
        const V3 root = P(5, 8 + lift, f), knee = P(17, 9 + lift, f + 3), hoof = P(28, 3 + lift * 0.5, f + 1);
        m.capsule(root, knee, 2.5, Bay);
        m.capsule(knee, hoof, 1.7, Bay);
        m.sphere(hoof, 2, DarkHorse);
    }
}

// A fallen man lying on his back, turned by an angle and moved across the ground.
void fallenMan(Model& m, const Dress& dress, double angle, V3 at, bool musket) {
    Model one;
    for (int side : {-1, 1}) {
        one.capsule(P(2.1 * side, 3.7, -1), P(2.5 * side, 3.9, 11), 3.7, *dress.coat);
        one.capsule(P(3 * side, 2.6, -2), P(4.5 * side, 2.4, -14), 2.5, *dress.trousers);
        one.capsule(P(4.5 * side, 2.4, -14), P(5 * side, 2.1, -25), 2.1, *dress.trousers);
        one.capsule(P(5 * side, 2.2, -25), P(5.2 * side, 4.5, -26), 1.5, Leather);
    }
    one.head(P(0, 4, 16), 3.9, P(0, 1, 0));
    one.capsule(P(5.5, 3, 9), P(12, 2, 2), 2, *dress.coat);
    one.capsule(P(-5.5, 3, 9), P(-9, 2.2, 18), 2, *dress.coat);
    if (musket) {
        one.capsule(P(11, 1.3, -18), P(14, 1.3, -2), 1.25, Stock, true);
        one.capsule(P(14, 1.3, -2), P(16, 1.3, 22), 0.8, Steel, true);
    }
    one.turn(angle);
    one.shift(at);
    m.prims.insert(m.prims.end(), one.prims.begin(), one.prims.end());
}

// --- Smoke: puffs that grow, rise, drift forward and thin.

// A volley's cloud: each man of the front rank blows a bank of puffs wider than his file, so
// that the rank's smoke joins into one bank along the line, taller than the men; it rolls out
// ahead of the muzzles, rises and thins over its frames. Seen from behind, the bank stands
// clear of the heads (the smoke is drawn at the man's own depth, over him). The flash of the
// first frame shines through.
void regimentSmoke(Model& m, int frame) {
    const V3 muzzle = P(2.5, 39, 42);
    const double f = frame;
    if (frame == 0) {
        m.sphere(muzzle + P(0, 0, 4), 5, Flash);
        m.prims.back().glow = true;
    }
    const double half = 13 + 1.5 * f, density = f < 2 ? 1.0 : 1.0 - (f - 1) * 0.1;
    // Across (in half banks), height, ahead of the muzzle and radius: low and far out, then
    // higher and nearer the muzzles.
    const struct {
        double across, up, ahead, r;
    } puffs[] = {{-0.85, 30, 30, 10},  {0.1, 29, 40, 11},   {0.9, 31, 34, 10},  {-0.5, 46, 14, 11.5}, {0.5, 48, 10, 11},
                 {-1.0, 50, 22, 9},    {1.0, 45, 24, 9.5}, {-0.2, 64, 8, 11},  {0.7, 66, 14, 10},    {-0.8, 70, -4, 9},
                 {-0.45, 82, 20, 10},  {0.6, 86, 26, 10}};
    for (const auto& p : puffs)
        m.cloud(P(muzzle.x + p.across * half, p.up + (p.up - 30) * 0.1 * f, 42 + p.ahead * (1 + 0.12 * f)), p.r + 1.2 * f, density);
}

// A gun's smoke, the same kind of cloud as a volley's: a heap of soft puffs thrown ahead of the
// muzzle that grows, rises and rolls on, lit as one mass and thinned in clumps over its fifteen
// frames. The flash of the first two frames shines through it.
void batterySmoke(Model& m, int frame) {
    const V3 muzzle = P(0, 26, -9);
    const double f = frame;
    if (frame < 2) {
        m.sphere(muzzle + P(0, 0, 4 + 6 * f), 8 - 2 * f, Flash);
        m.prims.back().glow = true;
    }
    const double density = f < 6 ? 1.0 : 1.0 - (f - 5) * 0.06;
    const int puffs = frame == 0 ? 2 : 9;
    for (int j = 0; j < puffs; ++j) {
        const double spread = 5 + 1.4 * f, reach = 4 + j * (1.6 + 0.45 * f);
        m.cloud(muzzle + P((jitter(j, 3) - 0.5) * 2 * spread, 0.8 * f + (jitter(j, 4) - 0.3) * (3 + 0.6 * f), reach),
                6 + f * (0.8 + 0.4 * jitter(j, 5)), density);
    }
}

// --- The commands' standards: cloth on a staff, painted flat (they look the same from every side).

const FigureMaterial FlagRed{{60, 10, 8}, {214, 60, 44}, inks({17, 18, 19, 20, 21})};
const FigureMaterial FlagWhite{{140, 140, 140}, {255, 255, 255}, inks({10, 12, 13, 14, 15, 51, 255})};
const FigureMaterial FlagBlue{{12, 18, 56}, {64, 96, 180}, inks({59, 58, 57, 96, 97, 98})};

constexpr int FlagWidth = 17, FlagHeight = 25, ClothLeft = 3, ClothWidth = 13, ClothHeight = 10;

// The cloth's colour at (u, v), u from the staff, v down; null where there is no cloth.
const FigureMaterial* flagCloth(int level, bool union_, double u, double v) {
    const double cu = u / ClothWidth, cv = v / ClothHeight;
    if (union_) {
        switch (level) {
        case 0:   // stars and stripes
            if (u < 6 && v < 5) return (int(u) % 2 == 1 && int(v) % 2 == 1) ? &FlagWhite : &FlagBlue;
            return int(v) % 2 == 0 ? &FlagRed : &FlagWhite;
        case 1:   // a swallowtail, a white star
            if (cu > 0.7 && std::abs(cv - 0.5) < (cu - 0.7) * 1.6) return nullptr;
            return std::hypot(u - 5, v - 4.5) < 2.2 ? &FlagWhite : &FlagBlue;
        case 2:   // white, a red disc
            return std::hypot(u - 6, v - 4.5) < 2.8 ? &FlagRed : &FlagWhite;
        default:   // a blue pennant with a white stripe
            if (std::abs(cv - 0.5) > 0.5 - cu * 0.42) return nullptr;
            return std::abs(cv - 0.5) < 0.12 ? &FlagWhite : &FlagBlue;
        }
    }
    const double d1 = std::abs(cv - cu), d2 = std::abs(cv - (1 - cu));
    switch (level) {
    case 0:   // the red field with its blue saltire
        if (std::min(d1, d2) < 0.09) return (int(u + v) % 3 == 0) ? &FlagWhite : &FlagBlue;
        return std::min(d1, d2) < 0.16 ? &FlagWhite : &FlagRed;
    case 1:   // red, white and red bars under a blue canton
        if (u < 5 && v < 6) return (std::hypot(u - 2.5, v - 3) < 1.3) ? &FlagWhite : &FlagBlue;
        return (v >= 3.4 && v < 6.7) ? &FlagWhite : &FlagRed;
    case 2:   // blue with a white disc and border
        if (u > ClothWidth - 1.5 || v < 1 || v > ClothHeight - 1) return &FlagWhite;
        return std::hypot(u - 6, v - 4.5) < 2.4 ? &FlagWhite : &FlagBlue;
    default:   // a red pennant with a white stripe
        if (std::abs(cv - 0.5) > 0.5 - cu * 0.42) return nullptr;
        return std::abs(cv - 0.5) < 0.12 ? &FlagWhite : &FlagRed;
    }
}

// The sides' colours on the field, those of the far marks too (sky blue 63 the Union, grey 245
// the Confederacy): every standard's staff carries its side's, light on the left and shaded on
// the right.
constexpr uint8_t UnionStaff[2] = {63, 62}, ConfederateStaff[2] = {245, 247};
constexpr uint8_t Finial = 56;
// Signal orange: the selected standard's card; no other sprite of the battle uses it.
constexpr uint8_t SelectionInk = 23;

Painted paintFlag(int level, bool union_, bool selected, const painter::Palette& palette) {
    std::vector<uint8_t> px(FlagWidth * FlagHeight, 0);
    auto put = [&](int x, int y, const FigureMaterial& m, double t) {
        t = std::clamp(t + (painter::bayer(x, y) - 0.5) * 0.12, 0.0, 1.0);
        px[size_t(y * FlagWidth + x)] = palette.nearest(painter::mix(m.dark, m.light, t), m.inks);
    };
    // A staff two pixels wide in the side's colours, under a gilt finial.
    const uint8_t* staff = union_ ? UnionStaff : ConfederateStaff;
    for (int y = 1; y < FlagHeight; ++y) {
        px[size_t(y * FlagWidth + 1)] = staff[0];
        px[size_t(y * FlagWidth + 2)] = staff[1];
    }
    px[1] = px[2] = Finial;
    for (int x = 0; x < ClothWidth; ++x) {
        const double wave = std::sin(x * 0.62 + 0.4);
        const int drop = int(std::lround(wave * 0.9 + 0.5 * x / ClothWidth));
        for (int y = 0; y < ClothHeight; ++y) {
            const FigureMaterial* m = flagCloth(level, union_, x + 0.5, y + 0.5);
            const int py = 2 + y + drop;
            // A selected standard's cloth is lit a little brighter.
            if (m && py < FlagHeight)
                put(ClothLeft + x, py, *m, (selected ? 0.85 : 0.62) + 0.3 * std::cos(x * 0.62 + 0.4) - 0.02 * y);
        }
    }
    // The outline. A selected standard stands on a card of the selection's own colour, edged
    // in near black, its outline white: it differs from the plain one in most of its pixels and
    // shows a colour nothing else on the field has.
    std::vector<uint8_t> out = px;
    auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < FlagWidth && y < FlagHeight && px[size_t(y * FlagWidth + x)]; };
    for (int y = 0; y < FlagHeight; ++y)
        for (int x = 0; x < FlagWidth; ++x) {
            if (opaque(x, y)) continue;
            const bool edge = opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1);
            uint8_t& p = out[size_t(y * FlagWidth + x)];
            if (!selected) {
                if (edge) p = Ink;
                continue;
            }
            const bool border = x == 0 || y == 0 || x == FlagWidth - 1 || y == FlagHeight - 1;
            const bool corner = (x == 0 || x == FlagWidth - 1) && (y == 0 || y == FlagHeight - 1);
            p = corner ? 0 : border ? Ink : edge ? 255 : SelectionInk;
        }
    Painted painted;
    painted.sprite.width = FlagWidth;
    painted.sprite.height = FlagHeight;
    painted.sprite.pixels = std::move(out);
    painted.groundX = 1;
    painted.groundY = FlagHeight - 1;
    return painted;
}

// --- What a listed sprite shows, read from its line's words.

int numberAfter(const std::string& text, const std::string& word, int otherwise = -1) {
    const size_t at = text.rfind(word + " ");
    if (at == std::string::npos) return otherwise;
    const size_t from = at + word.size() + 1;
    if (from >= text.size() || !std::isdigit(static_cast<unsigned char>(text[from]))) return otherwise;
    return std::atoi(text.c_str() + from);
}

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

double scaleOf(int zoom) { return ZoomZeroScale / double(1 << zoom); }

// A rider rises in the saddle every other frame, by a pixel or so at each size: seen from
// behind, a walk's legs alone hardly change.
double bobOf(int frame, int zoom) { return frame % 2 ? 0.8 / scaleOf(zoom) : 0; }

// Paints a listed figure; false when the line names nothing painted here.
bool paintListed(const ListedSprite& s, const painter::Palette& palette, Painted& out) {
    const std::string& what = s.purpose;
    if (has(what, "never selected")) return false;
    if (has(what, "flag,")) {
        const int level = has(what, "army") ? 0 : has(what, "corps") ? 1 : has(what, "division") ? 2 : 3;
        out = paintFlag(level, has(what, "Union"), has(what, "selected"), palette);
        return true;
    }
    const int zoom = numberAfter(what, "zoom");
    if (zoom < 0 || zoom > 2) return false;
    const int direction = numberAfter(what, "direction"), view = numberAfter(what, "view");
    const int frame = numberAfter(what, "frame", 0);
    const bool union_ = has(what, "Union");
    const Dress& dress = union_ ? UnionDress : GreyDress;
    const bool spokes = zoom == 0;
    Model m;
    bool outline = zoom < 2, smoke = false;
    if (has(what, "casualties")) {
        if (view < 0) return false;
        if (has(what, "horse and battery"))
            deadHorse(m);
        else if (has(what, "of a battery"))
            wreckedGun(m);
        else {
            fallenMan(m, dress, 0.3, P(-6, 0, 2), true);
            fallenMan(m, dress, 2.2, P(12, 0, -8), false);
        }
        m.turn(view * M_PI / 2);
        Painted p = render(m, scaleOf(zoom), palette, outline);
        out = std::move(p);
        return true;
    }
    if (direction < 0) return false;
    if (has(what, "loading") || has(what, "aiming") || has(what, "marching") || has(what, "advancing to attack") ||
        has(what, "standing")) {
        const FootPose pose = has(what, "loading")    ? FootPose::Loading
                              : has(what, "aiming")   ? FootPose::Aiming
                              : has(what, "marching") ? FootPose::Marching
                              : has(what, "advancing") ? FootPose::Charging
                                                       : FootPose::Standing;
        addMan(m, dress, footPose(pose, frame));
        ground(m);
    } else if (has(what, "team horses")) {
        addHorse(m, Bay, Gait::Walk, frame);
        addRider(m, DriverDress, RiderArms::Driver, 0.05, bobOf(frame, zoom));
        ground(m);
    } else if (has(what, "horse team")) {
        addHorse(m, Chestnut, Gait::Rest, 0, -9);
        addHorse(m, Bay, Gait::Rest, 0, 9);
        ground(m);
    } else if (has(what, "rider")) {
        const bool attacking = has(what, "attacking"), halted = has(what, "halted");
        addHorse(m, union_ ? Bay : Chestnut, attacking ? Gait::Gallop : halted ? Gait::Halted : Gait::Walk, frame);
        addRider(m, union_ ? UnionDress : CavalryGrey, attacking ? RiderArms::Charge : halted ? RiderArms::Sabre : RiderArms::Reins,
                 attacking ? 0.35 : 0.05, halted ? 0 : bobOf(frame, zoom));
        ground(m);
    } else if (has(what, "gun and limber")) {
        gunAndLimber(m, std::max(0, numberAfter(what, "class", 0)), frame, spokes);
    } else if (has(what, "gun in action")) {
        gunInAction(m, std::max(0, numberAfter(what, "class", 0)), spokes);
    } else if (has(what, "regiment smoke")) {
        regimentSmoke(m, frame), smoke = true;
    } else if (has(what, "battery smoke")) {
        batterySmoke(m, frame), smoke = true;
    } else {
        return false;
    }
    m.turn(direction * M_PI / 4);
    out = render(m, scaleOf(zoom), palette, outline && !smoke);
    return true;
}

} // namespace

std::map<int, SpriteSource> paintFigureSprites(const std::vector<ListedSprite>& list, const painter::Palette& palette) {
    std::map<int, SpriteSource> out;
    std::string unlike;
    for (const ListedSprite& s : list) {
        if (s.number >= battlesprite::FrontFace && s.number < 419) continue;
        Painted p;
        if (!paintListed(s, palette, p)) continue;
        SpriteSource& sprite = out[s.number];
        sprite = std::move(p.sprite);
        sprite.hotSpotX = int16_t(p.groundX);
        sprite.hotSpotY = int16_t(p.groundY);
        sprite.compress = true;
        // Painted to the figure's own size: the list must say what was painted.
        if (sprite.width != s.width || sprite.height != s.height || sprite.hotSpotX != s.hotSpotX || sprite.hotSpotY != s.hotSpotY) {
            char line[64];
            std::snprintf(line, sizeof line, "\n%d %dx%d @%d,%d", s.number, sprite.width, sprite.height, p.groundX, p.groundY);
            unlike += line;
        }
    }
    if (!unlike.empty()) {
        std::fprintf(stderr, "Painted sizes and hot spots:%s\n", unlike.c_str());
        throw Error::format("art\\battle: the list's sizes and hot spots differ from the painted figures");
    }
    return out;
}

} // namespace kit::art
