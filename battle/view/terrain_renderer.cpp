#include "battle/view/terrain_renderer.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/view/battle_scene.h"
#include "data/texts/names.h"
#include "framework/dialogs/info_popup.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"

namespace {

// How far the face's base line lies below sea level.
constexpr int32_t FaceBase = -480;
// Ground tiles around the water and linear families.
constexpr uint8_t WaterBank = 76;
constexpr uint8_t RoadSide = 69;

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// One step of a value along an edge: the quotient each step, and an error term that adds the
// remainder's units. Without branches: the overflows follow no pattern a predictor learns.
struct Stepper {
    int64_t value, quotient, remainder, error, major, direction;
    Stepper(int64_t start, int64_t difference, int64_t major_)
        : value(start), quotient(difference / (major_ + 1)), remainder(magnitude(difference) % (major_ + 1)),
          error(remainder / 2), major(major_), direction(difference < 0 ? -1 : 1) {}
    void step() {
        error += remainder;
        const int64_t over = error >= major;
        value += quotient + over * direction;
        error -= over * major;
    }
    // n steps at once: the remainder never exceeds the major count, so each step overflows
    // at most once and the overflows of n steps are a quotient.
    void skip(int64_t n) {
        const int64_t total = error + remainder * n;
        const int64_t overs = total / major;
        value += quotient * n + overs * direction;
        error = total - overs * major;
    }
};

// Calls run(first pixel, count, shade index) for consecutive runs of a span of count pixels
// whose ends have the brightnesses left and right: the steps of the span's shading, pixel by
// pixel as the ramp's index moves, but in runs so that the fill can go a run at a time.
template <class Run>
void shadeRuns(int32_t leftShade, int32_t rightShade, int32_t count, const ShadeRamp& ramp, Run&& run) {
    const int64_t S = ramp.count - 3, G = ramp.high - ramp.low;
    const int64_t a = int64_t(leftShade) - ramp.low, b = int64_t(rightShade) - ramp.low;
    const int64_t i0 = G ? S * a / G : 0, i1 = G ? S * b / G : 0;
    // A guard: the light keeps shades inside the ramp, but no index may leave it.
    auto entry = [S](int64_t i) { return int(std::clamp<int64_t>(i, 0, S)); };
    if (i0 == i1) {
        run(0, count, entry(i0));
        return;
    }
    const int64_t N = count, D = magnitude(b - a), M = G * N, dir = i1 > i0 ? 1 : -1;
    int64_t index = i0;
    if (magnitude(i1 - i0) > N) {
        // More index steps than pixels: a whole step or more every pixel.
        const int64_t q = S * D / M, r = S * D % M;
        int64_t error = M / 2;
        for (int32_t j = 0; j < count; ++j) {
            run(j, 1, entry(index));
            index += dir * q;
            error += r;
            if (error >= M) {
                index += dir;
                error -= M;
            }
        }
        return;
    }
    // At most one step a pixel: the error grows before each pixel, and a pixel where it reaches
    // M takes the next index. Runs end just before such a pixel.
    const int64_t e = a - i0 * G / S, increment = S * D;
    int64_t error = dir > 0 ? e * N * S : M - e * N * S;
    int64_t runStart = 0, next = 0;
    for (;;) {
        // The first pixel from `next` on whose error reaches M.
        int64_t k;
        if (error + increment >= M)
            k = 1;
        else if (increment == 0)
            k = N + 1;
        else
            k = (M - error + increment - 1) / increment;
        const int64_t event = next + k - 1;
        if (event >= N) {
            run(int32_t(runStart), int32_t(N - runStart), entry(index));
            return;
        }
        if (event > runStart) run(int32_t(runStart), int32_t(event - runStart), entry(index));
        error += k * increment - M;
        index += dir;
        runStart = event;
        next = event + 1;
    }
}

// Pixels x0 .. x1 - 1 of one line: those nearer than what is there take the texel plus base.
// Split where the texture's columns wrap, so each piece reads the texture row in order.
template <class Element>
inline void fillRun(uint8_t* pixels, Element* depths, const uint8_t* texels, int32_t mask, int32_t x0, int32_t x1,
                    Element depth, uint8_t base) {
    while (x0 < x1) {
        const int32_t end = std::min(x1, (x0 | mask) + 1);
        const uint8_t* __restrict t = texels + (x0 & mask);
        uint8_t* __restrict p = pixels + x0;
        Element* __restrict d = depths + x0;
        const int32_t n = end - x0;
        // Without branches, so the compiler fills many pixels at once.
        for (int32_t i = 0; i < n; ++i) {
            const Element old = d[i];
            const uint8_t nearer = uint8_t(-uint8_t(old > depth));
            d[i] = old > depth ? depth : old;
            p[i] = uint8_t((p[i] & ~nearer) | (uint8_t(t[i] + base) & nearer));
        }
        x0 = end;
    }
}

template <class Element>
void fillTriangle(BasicBattleScene<Element>& scene, const TerrainTriangle& t, uint8_t* pixels0, int32_t stride,
                  int32_t width, int32_t height) {
    const int32_t top = std::min({t.a.y, t.b.y, t.c.y}), bottom = std::max({t.a.y, t.b.y, t.c.y});
    if (bottom < 0 || top >= height) return;
    const int32_t first = std::max(top, 0), last = std::min(bottom, height - 1);
    SpanBuffer& spans = scene.spans;
    spans.reset(first, last - first + 1);
    spans.addEdge(t.a, t.b);
    spans.addEdge(t.b, t.c);
    spans.addEdge(t.c, t.a);
    const Image& texture = scene.textures.texture(TextureSet::textureForTile(t.tile));
    const ShadeRamp& ramp = scene.textures.ramp(TextureSet::rampForTile(t.tile));
    const int32_t mask = texture.width - 1;
    for (int32_t i = 0; i < spans.lineCount(); ++i) {
        const SpanBuffer::LineEntry& l = spans.left(i);
        const SpanBuffer::LineEntry& r = spans.right(i);
        if (r.x < l.x) continue;
        const int32_t start = std::max(l.x, 0), end = std::min(r.x, width - 1);
        if (start >= width || end < 0) continue;
        const int32_t y = first + i;
        const Element depth = DepthBuffer<Element>::stored(l.depth);
        const uint8_t* texels = texture.row(y % texture.height);
        uint8_t* pixels = pixels0 + int64_t(y) * stride;
        Element* depths = scene.depthBuffer.row(y);
        shadeRuns(l.shade, r.shade, end - start + 1, ramp, [&](int32_t j, int32_t n, int index) {
            fillRun(pixels, depths, texels, mask, start + j, start + j + n, depth, uint8_t(ramp.first + index));
        });
    }
}

int64_t lerp(int64_t a, int64_t b, int w) { return a + (b - a) * w / 256; }

TerrainVertex lerp(const TerrainVertex& a, const TerrainVertex& b, int w) {
    return {int32_t(lerp(a.x, b.x, w)), int32_t(lerp(a.y, b.y, w)), int32_t(lerp(a.z, b.z, w)),
            int32_t(lerp(a.shade, b.shade, w))};
}

} // namespace

void SpanBuffer::reset(int32_t first, int32_t count) {
    first_ = first;
    count_ = count;
    const LineEntry noLeft{INT32_MAX, 0, 0}, noRight{INT32_MIN, 0, 0};
    left_.assign(size_t(count), noLeft);
    right_.assign(size_t(count), noRight);
}

void SpanBuffer::addPoint(int32_t x, int32_t y, int32_t depth, int32_t shade) {
    const int64_t i = int64_t(y) - first_;
    if (i < 0 || i >= count_) return;
    LineEntry& l = left_[size_t(i)];
    LineEntry& r = right_[size_t(i)];
    if (x < l.x) l = {x, depth, shade};
    if (x > r.x) r = {x, depth, shade};
}

void SpanBuffer::addEdge(const TerrainVertex& a, const TerrainVertex& b) {
    const TerrainVertex& s = a.x < b.x ? a : b;
    const TerrainVertex& e = a.x < b.x ? b : a;
    const int64_t dx = int64_t(e.x) - s.x, dy = int64_t(e.y) - s.y;
    const bool xMajor = magnitude(dy) < magnitude(dx);
    const int64_t major = xMajor ? magnitude(dx) : magnitude(dy), minor = xMajor ? magnitude(dy) : magnitude(dx);
    const int64_t yStep = dy < 0 ? -1 : 1;
    addPoint(s.x, s.y, s.z, s.shade);
    if (major == 0) return;
    const int64_t increment = minor * 65536 / major;
    int64_t fraction = 0x8000, x = s.x, y = s.y;
    Stepper depth(s.z, int64_t(e.z) - s.z, major), shade(s.shade, int64_t(e.shade) - s.shade, major);
    if (!xMajor) {
        for (int64_t k = 0; k < major; ++k) {
            fraction += increment;
            x += fraction >> 16;
            fraction &= 0xFFFF;
            y += yStep;
            depth.step();
            shade.step();
            addPoint(int32_t(x), int32_t(y), int32_t(depth.value), int32_t(shade.value));
        }
        return;
    }
    // Along x a line keeps its row for a run of steps. Only a run's first and last points can
    // be a line's ends (x grows along the run), so the points between are stepped over.
    for (int64_t k = 0; k < major;) {
        // The run's first step, which may be the one that entered the row.
        fraction += increment;
        y += (fraction >> 16) * yStep;
        fraction &= 0xFFFF;
        ++x;
        depth.step();
        shade.step();
        addPoint(int32_t(x), int32_t(y), int32_t(depth.value), int32_t(shade.value));
        ++k;
        // The steps that stay in the row: all before the next one that carries.
        const int64_t stay = increment > 0 ? (0x10000 - fraction + increment - 1) / increment - 1 : major;
        const int64_t rest = std::min(stay, major - k);
        if (rest > 0) {
            fraction += increment * rest;
            x += rest;
            depth.skip(rest);
            shade.skip(rest);
            addPoint(int32_t(x), int32_t(y), int32_t(depth.value), int32_t(shade.value));
            k += rest;
        }
    }
}

std::vector<int> spanShadeIndices(int32_t leftShade, int32_t rightShade, int32_t count) {
    std::vector<int> indices(size_t(std::max(count, 0)), -1);
    ShadeRamp ramp;
    shadeRuns(leftShade, rightShade, count, ramp, [&](int32_t j, int32_t n, int index) {
        for (int32_t i = 0; i < n; ++i) indices[size_t(j + i)] = index;
    });
    return indices;
}

void queueTriangle(TriangleQueue& queue, const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c,
                   uint8_t tile) {
    const int64_t n = (int64_t(c.x) - a.x) * (int64_t(b.y) - a.y) - (int64_t(c.y) - a.y) * (int64_t(b.x) - a.x);
    // The view is not mirrored, so a triangle facing the camera turns the other way on the
    // screen from how its corners are listed.
    if (n <= 0) queue.push_back({a, b, c, tile});
}

void drawCellPattern(TriangleQueue& queue, const TerrainVertex corners[4], int shape, uint8_t familyTile,
                     uint8_t groundTile, int zoom) {
    const CellMesh& m = cellPatterns[size_t(shape & 15)];
    const TerrainVertex &nw = corners[0], &ne = corners[1], &sw = corners[2], &se = corners[3];
    TerrainVertex points[16];
    auto pulled = [zoom](int w) { return zoom > 0 && w != 0 && w != 255 ? ((w - 128) >> zoom) + 128 : w; };
    for (int k = 0; k < m.vertexCount; ++k) {
        const int u = pulled(m.u[k]), v = pulled(m.v[k]);
        const bool westOrEast = u == 0 || u == 255, northOrSouth = v == 0 || v == 255;
        if (westOrEast && northOrSouth)
            points[k] = u == 0 ? (v == 0 ? nw : sw) : (v == 0 ? ne : se);
        else if (westOrEast)
            points[k] = u == 0 ? lerp(nw, sw, v) : lerp(ne, se, v);
        else if (northOrSouth)
            points[k] = v == 0 ? lerp(nw, ne, u) : lerp(sw, se, u);
        else
            points[k] = lerp(lerp(nw, ne, u), lerp(sw, se, u), v);
    }
    for (int t = 0; t < m.triangleCount; ++t) {
        const uint8_t* tri = m.triangles[t];
        queueTriangle(queue, points[tri[0]], points[tri[1]], points[tri[2]], tri[3] ? familyTile : groundTile);
    }
}

template <class Element>
void flushTriangles(BasicBattleScene<Element>& scene) {
    scene.textures.buildShadeRamps();
    scene.textures.installPalette();
    scene.depthBuffer.clear();
    Viewport& target = *scene.renderTarget;
    const int32_t width = std::min<int32_t>(target.w, scene.depthBuffer.width);
    const int32_t height = std::min<int32_t>(target.h, scene.depthBuffer.height);
    if (width > 0 && height > 0 && target.image && target.image->pixels) {
        uint8_t* pixels = target.image->row(target.y) + target.x;
        for (auto t = scene.triangles.rbegin(); t != scene.triangles.rend(); ++t)
            fillTriangle(scene, *t, pixels, target.image->width, width, height);
    }
    scene.triangles.clear();
}

template <class Element>
void renderTerrain(BasicBattleScene<Element>& scene, const Terrain& terrain) {
    std::optional<InfoPopup> notice;
    if (graphicsSystem.screen) notice.emplace(getString(texts::DrawingBattlefield));
    scene.depthBuffer.clear();
    const BattleCamera& camera = scene.camera;
    const TerrainLevel& level = terrain.level(camera.level());
    const CellWindow w = camera.window;
    const int32_t c = level.cellSize(), columns = w.columns, rows = w.rows, across = columns + 1;

    // The window's vertices in the world, lit.
    std::vector<TerrainVertex>& v = scene.vertices;
    v.assign(size_t(across) * size_t(rows + 1), TerrainVertex{});
    for (int32_t j = 0; j <= rows; ++j)
        for (int32_t i = 0; i <= columns; ++i)
            v[size_t(j * across + i)] = {(w.firstColumn + i) * c - Terrain::HalfMap,
                                         8 * level.vertexHeight(w.firstColumn + i, w.firstRow + j),
                                         (w.firstRow + j) * c - Terrain::HalfMap, 0};
    for (int32_t j = 0; j <= rows; ++j)
        for (int32_t i = 0; i <= columns; ++i) {
            TerrainVertex& here = v[size_t(j * across + i)];
            auto to = [&](int32_t di, int32_t dj) {
                const TerrainVertex& n = v[size_t((j + dj) * across + i + di)];
                return Vector3{n.x - here.x, n.y - here.y, n.z - here.z};
            };
            const bool hasUp = j > 0, hasDown = j < rows, hasLeft = i > 0, hasRight = i < columns;
            Vector3 normal;
            auto add = [&](const Vector3& p) {
                normal.x += p.x;
                normal.y += p.y;
                normal.z += p.z;
            };
            if (hasUp && hasLeft) add(Vector3::cross(to(0, -1), to(-1, 0)));
            if (hasRight && hasUp) add(Vector3::cross(to(1, 0), to(0, -1)));
            if (hasDown && hasRight) add(Vector3::cross(to(0, 1), to(1, 0)));
            if (hasLeft && hasDown) add(Vector3::cross(to(-1, 0), to(0, 1)));
            normal.normalise();
            here.shade = scene.light.shade(normal);
        }
    for (TerrainVertex& t : v) {
        ViewPoint p{t.x, t.y, t.z};
        camera.project(p);
        t.x = p.x;
        t.y = p.y;
        t.z = p.z;
    }

    // The near edge, from the left of the screen to the right, and the face's base line below
    // it. At yaw 0 the camera looks north, so the south edge is nearest.
    ViewPoint reference;
    int32_t i0 = 0, j0 = 0, di = 0, dj = 0, count = 0;
    switch (camera.quadrant()) {
    case 0: reference = {0, FaceBase, camera.south}, i0 = 0, j0 = rows, di = 1, count = columns + 1; break;
    case 1: reference = {camera.west, FaceBase, 0}, i0 = 0, j0 = 0, dj = 1, count = rows + 1; break;
    case 2: reference = {0, FaceBase, camera.north}, i0 = columns, j0 = 0, di = -1, count = columns + 1; break;
    default: reference = {camera.east, FaceBase, 0}, i0 = columns, j0 = rows, dj = -1, count = rows + 1; break;
    }
    camera.project(reference);
    SkyBand& band = scene.skyBand;
    band.reset();
    band.baseLine = reference.y;
    for (int32_t k = 0; k < count; ++k) {
        const TerrainVertex& e = v[size_t((j0 + k * dj) * across + i0 + k * di)];
        band.addPoint({e.x, e.y});
    }
    band.drawSky(*scene.renderTarget);

    // The cells, row by row from the north.
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const TerrainVertex corners[4] = {v[size_t(j * across + i)], v[size_t(j * across + i + 1)],
                                              v[size_t((j + 1) * across + i)], v[size_t((j + 1) * across + i + 1)]};
            const uint8_t t = level.tileAt(w.firstColumn + i, w.firstRow + j);
            if (tile::isWater(t))
                drawCellPattern(scene.triangles, corners, tile::shapeOf(t), tile::Water, WaterBank, camera.zoom);
            else if (t < tile::Yard)
                drawCellPattern(scene.triangles, corners, tile::shapeOf(t), uint8_t(t & 0xF0), RoadSide, camera.zoom);
            else {
                queueTriangle(scene.triangles, corners[0], corners[3], corners[2], t);
                queueTriangle(scene.triangles, corners[3], corners[0], corners[1], t);
            }
        }
    flushTriangles(scene);
}

template void flushTriangles(BasicBattleScene<uint16_t>&);
template void flushTriangles(BasicBattleScene<uint8_t>&);
template void renderTerrain(BasicBattleScene<uint16_t>&, const Terrain&);
template void renderTerrain(BasicBattleScene<uint8_t>&, const Terrain&);
