#include "battle/view/terrain_renderer.h"

#include <algorithm>
#include <climits>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The remainder from the quotient: the division truncates, so what is left has the
    // difference's sign and its magnitude is the magnitude's remainder.
    Stepper(int64_t start, int64_t difference, int64_t major_)
        : value(start), quotient(difference / (major_ + 1)),
          remainder(magnitude(difference - quotient * (major_ + 1))), error(remainder / 2), major(major_),
          direction(difference < 0 ? -1 : 1) {}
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

// A ramp's figures as the span shading reads them: the ramp's own, or (StandardRamp) those every
// ramp of the textures has, known to the compiler so that its divisions become shifts.
struct RampFigures {
    const ShadeRamp& ramp;
    int64_t steps() const { return ramp.count - 3; }
    int64_t low() const { return ramp.low; }
    int64_t range() const { return int64_t(ramp.high) - ramp.low; }
};
struct StandardRamp {
    static constexpr int64_t steps() { return TextureSet::RampEntries - 3; }
    static constexpr int64_t low() { return 0; }
    static constexpr int64_t range() { return 0x4000; }
    static bool is(const ShadeRamp& r) { return r.count == TextureSet::RampEntries && r.low == 0 && r.high == 0x4000; }
};

// Calls run(first pixel, count, shade index) for consecutive runs of a span of count pixels
// whose ends have the brightnesses left and right: the steps of the span's shading, pixel by
// pixel as the ramp's index moves, but in runs so that the fill can go a run at a time.
template <class Figures, class Run>
void shadeRuns(int32_t leftShade, int32_t rightShade, int32_t count, const Figures& ramp, Run&& run) {
    const int64_t S = ramp.steps(), G = ramp.range();
    const int64_t a = int64_t(leftShade) - ramp.low(), b = int64_t(rightShade) - ramp.low();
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
        // The first pixel from `next` on whose error reaches M; none when even the last stays
        // below it (asked first, without a division).
        int64_t k;
        if (error + increment >= M)
            k = 1;
        else if (increment == 0 || error + (N - next) * increment < M)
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

template <class Run>
void shadeRuns(int32_t leftShade, int32_t rightShade, int32_t count, const ShadeRamp& ramp, Run&& run) {
    if (StandardRamp::is(ramp)) shadeRuns(leftShade, rightShade, count, StandardRamp{}, run);
    else shadeRuns(leftShade, rightShade, count, RampFigures{ramp}, run);
}

// Pixels x0 .. x1 - 1 of one line: those nearer than what is there take the texel plus base.
// Split where the texture's columns wrap, so each piece reads the texture row in order.
template <class Element>
inline void fillRunPlain(uint8_t* pixels, Element* depths, const uint8_t* texels, int32_t mask, int32_t x0, int32_t x1,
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

// The line a span lies on, as the fill reads and writes it.
template <class Element>
struct FillLine {
    uint8_t* pixels;
    Element* depths;
    const uint8_t* texels;    // the texture's row
    const uint8_t* doubled;   // the same row twice over, or null
    int32_t mask;             // the texture's width less one
    int32_t limit;            // eight pixels and depths from below it lie inside both rows
};

#if defined(__SSE2__)
// Eight pixels at a time: the depth test and the texel's choice as lane masks, the lanes past
// the run's end left as they are (read and written back). Short runs, the most of a far view,
// cost a block or two instead of a pixel loop each; the last pixels of a row go the plain way.
template <class Element>
inline void fillRun(const FillLine<Element>& line, int32_t x0, int32_t x1, Element depth, uint8_t base) {
    int32_t x = x0;
    if (line.doubled) {
        const __m128i zero = _mm_setzero_si128(), texelBase = _mm_set1_epi8(char(base));
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        for (; x < x1 && x + 8 <= line.limit; x += 8) {
            // Lanes before the run's end.
            const __m128i inRun = _mm_cmpgt_epi16(_mm_set1_epi16(short(std::min(x1 - x, 8))), lane);
            __m128i nearer;
            if constexpr (sizeof(Element) == 2) {
                const __m128i d = _mm_set1_epi16(short(depth));
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.depths + x));
                // old > depth, unsigned: what old exceeds depth by is not zero.
                nearer = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_subs_epu16(old, d), zero), inRun);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line.depths + x),
                                 _mm_or_si128(_mm_and_si128(nearer, d), _mm_andnot_si128(nearer, old)));
            } else {
                const __m128i d = _mm_set1_epi8(char(depth));
                const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line.depths + x));
                const __m128i farther = _mm_unpacklo_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(old, d), zero), zero);
                // The byte test widened to the run's 16-bit lanes, and back to bytes for the store.
                const __m128i nearerWide = _mm_andnot_si128(_mm_cmpeq_epi16(farther, _mm_set1_epi16(0xFF)), inRun);
                const __m128i nearerBytes = _mm_packs_epi16(nearerWide, nearerWide);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(line.depths + x),
                                 _mm_or_si128(_mm_and_si128(nearerBytes, d), _mm_andnot_si128(nearerBytes, old)));
                nearer = nearerWide;
            }
            const __m128i chosen = _mm_packs_epi16(nearer, nearer);
            const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line.pixels + x));
            const __m128i t = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line.doubled + (x & line.mask))),
                                           texelBase);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(line.pixels + x),
                             _mm_or_si128(_mm_and_si128(chosen, t), _mm_andnot_si128(chosen, p)));
        }
    }
    if (x < x1) fillRunPlain(line.pixels, line.depths, line.texels, line.mask, x, x1, depth, base);
}
#else
template <class Element>
inline void fillRun(const FillLine<Element>& line, int32_t x0, int32_t x1, Element depth, uint8_t base) {
    fillRunPlain(line.pixels, line.depths, line.texels, line.mask, x0, x1, depth, base);
}
#endif

template <class Element>
void fillTriangle(BasicBattleScene<Element>& scene, const TerrainTriangle& t, uint8_t* pixels0, int32_t stride,
                  int32_t width, int32_t height, int32_t limit) {
    const int32_t top = std::min({t.a.y, t.b.y, t.c.y}), bottom = std::max({t.a.y, t.b.y, t.c.y});
    if (bottom < 0 || top >= height) return;
    const int32_t first = std::max(top, 0), last = std::min(bottom, height - 1);
    SpanBuffer& spans = scene.spans;
    spans.reset(first, last - first + 1);
    spans.addEdge(t.a, t.b);
    spans.addEdge(t.b, t.c);
    spans.addEdge(t.c, t.a);
    const int textureNumber = TextureSet::textureForTile(t.tile);
    const Image& texture = scene.textures.texture(textureNumber);
    const ShadeRamp& ramp = scene.textures.ramp(TextureSet::rampForTile(t.tile));
    const int32_t mask = texture.width - 1;
    // A block of eight reads up to eight texels on from any column of the doubled row.
    const bool blocks = texture.width >= 8;
    // The texture's row follows the line down, wrapping at its height.
    int32_t textureRow = first % texture.height;
    for (int32_t i = 0; i < spans.lineCount(); ++i, textureRow = textureRow + 1 == texture.height ? 0 : textureRow + 1) {
        const SpanBuffer::LineEntry& l = spans.left(i);
        const SpanBuffer::LineEntry& r = spans.right(i);
        if (r.x < l.x) continue;
        const int32_t start = std::max(l.x, 0), end = std::min(r.x, width - 1);
        if (start >= width || end < 0) continue;
        const int32_t y = first + i;
        const Element depth = DepthBuffer<Element>::stored(l.depth);
        const FillLine<Element> line{pixels0 + int64_t(y) * stride, scene.depthBuffer.row(y), texture.row(textureRow),
                                     blocks ? scene.textures.doubledRow(textureNumber, textureRow) : nullptr, mask, limit};
        shadeRuns(l.shade, r.shade, end - start + 1, ramp, [&](int32_t j, int32_t n, int index) {
            fillRun(line, start + j, start + j + n, depth, uint8_t(ramp.first + index));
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
        // The steps that stay in the row: all before the next one that carries. Short runs are
        // counted and stepped one by one, cheaper than the divisions.
        int64_t stay;
        if (increment >= 0x2000) {
            stay = 0;
            for (int64_t f = fraction + increment; f < 0x10000; f += increment) ++stay;
        } else {
            stay = increment > 0 ? (0x10000 - fraction + increment - 1) / increment - 1 : major;
        }
        const int64_t rest = std::min(stay, major - k);
        if (rest > 0) {
            fraction += increment * rest;
            x += rest;
            if (rest < 8) {
                for (int64_t j = 0; j < rest; ++j) {
                    depth.step();
                    shade.step();
                }
            } else {
                depth.skip(rest);
                shade.skip(rest);
            }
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
        // How far a row of each goes: the depth buffer's, and the image's from the target on.
        const int32_t limit = std::min<int32_t>(scene.depthBuffer.width, target.image->width - target.x);
        for (auto t = scene.triangles.rbegin(); t != scene.triangles.rend(); ++t)
            fillTriangle(scene, *t, pixels, target.image->width, width, height, limit);
    }
    scene.triangles.clear();
}

template <class Element>
void renderTerrain(BasicBattleScene<Element>& scene, const Terrain& terrain) {
    std::optional<InfoPopup> notice;
    if (graphicsSystem.screen) notice.emplace(getString(texts::DrawingBattlefield));
    // The depth buffer is cleared where the triangles are filled, right before them.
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
