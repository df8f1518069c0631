#include "battle/ground/terrain_level.h"

#include <algorithm>

#include "battle/ground/tile_codes.h"

namespace walk {

Directions towards(int64_t dx, int64_t dz) {
    const int64_t ax = dx < 0 ? -dx : dx, az = dz < 0 ? -dz : dz;
    const int alongX = dx < 0 ? West : East;    // no distance left: towards +x
    const int alongZ = dz < 0 ? North : South;  // no distance left: towards +z
    if (az >= ax) return {alongZ, alongX};
    return {alongX, alongZ};
}

} // namespace walk

namespace {

// One span of a mound's midpoint subdivision.
struct Span {
    int64_t from;
    int64_t to;
    uint8_t heightFrom;
    uint8_t heightTo;
};

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// Subdivides the two spans (the second on top) down to neighbouring points; visit (mid,
// height) is called for every midpoint after its draw and returns the depth of any stack it
// used itself. Returns the deepest stack seen.
template <class Visit>
int subdivide(Span first, Span second, Random& random, Visit visit) {
    Span stack[TerrainLevel::SpanStackSize];
    int size = 0;
    stack[size++] = first;
    stack[size++] = second;
    int deepest = size;
    while (size > 0) {
        const Span s = stack[--size];
        const int64_t mid = (s.from + s.to) / 2;
        const int32_t e = s.heightFrom > s.heightTo ? s.heightFrom - s.heightTo : s.heightTo - s.heightFrom;
        int32_t h = (s.heightFrom + s.heightTo) / 2;
        h += int32_t(drawBelow(random, uint32_t(e)));
        h -= e / 2;
        // Stays between the two ends' heights.
        const uint8_t height = uint8_t(h);
        deepest = std::max(deepest, visit(mid, height));
        if (distance(s.from, mid) > 1 && size < TerrainLevel::SpanStackSize) stack[size++] = {s.from, mid, s.heightFrom, height};
        if (distance(s.to, mid) > 1 && size < TerrainLevel::SpanStackSize) stack[size++] = {mid, s.to, height, s.heightTo};
        deepest = std::max(deepest, size);
    }
    return deepest;
}

} // namespace

TerrainLevel::TerrainLevel(uint16_t cells, int32_t cellSize)
    : n_(cells), cellSize_(cellSize), heights_(size_t(cells + 1) * (cells + 1), 0), tiles_(size_t(cells) * cells, 0) {}

static_assert(TerrainLevel::OffGridTile == tile::OpenGround);

void TerrainLevel::setTile(int64_t x, int64_t z, uint8_t code) {
    if (hasCell(x, z)) tiles_[cellIndex(x, z)] = code;
}

void TerrainLevel::setVertexHeight(int64_t x, int64_t z, uint8_t height) {
    if (hasVertex(x, z)) heights_[vertexIndex(x, z)] = height;
}

void TerrainLevel::raiseVertex(int64_t x, int64_t z, int32_t h) {
    if (!hasVertex(x, z)) return;
    uint8_t& v = heights_[vertexIndex(x, z)];
    if (h > v) v = uint8_t(h);
}

void TerrainLevel::fillTiles(uint8_t code, bool keepWater, bool keepRoads) {
    for (uint8_t& t : tiles_) {
        if (keepWater && tile::isWater(t)) continue;
        if (keepRoads && tile::isRoad(t)) continue;
        t = code;
    }
    shapeTiles();
}

void TerrainLevel::stampTiles(uint8_t code, int64_t x, int64_t z, int64_t size, bool skipWater, bool skipRoads) {
    const int64_t h = size / 2;
    const int64_t top = std::max<int64_t>(z - h, 0), bottom = std::min<int64_t>(z - h + size - 1, n_ - 1);
    const int64_t left = std::max<int64_t>(x - h, 0), right = std::min<int64_t>(x - h + size - 1, n_ - 1);
    for (int64_t row = top; row <= bottom; ++row)
        for (int64_t column = left; column <= right; ++column) {
            uint8_t& t = tiles_[cellIndex(column, row)];
            if (skipRoads && tile::isRoad(t)) continue;
            if (skipWater && tile::isWater(t)) continue;
            t = code;
        }
}

void TerrainLevel::fillHeights(int32_t v) { std::fill(heights_.begin(), heights_.end(), uint8_t(v >> 3)); }

void TerrainLevel::blendSquare(int64_t x, int64_t z, uint8_t h, int64_t r) {
    // The last vertex row and column (n) never change.
    const int64_t top = std::max<int64_t>(z - r, 0), bottom = std::min<int64_t>(z + r + 1, n_ - 1);
    const int64_t left = std::max<int64_t>(x - r, 0), right = std::min<int64_t>(x + r + 1, n_ - 1);
    for (int64_t row = top; row <= bottom; ++row)
        for (int64_t column = left; column <= right; ++column) {
            uint8_t& v = heights_[vertexIndex(column, row)];
            const bool corner = (column == x || column == x + 1) && (row == z || row == z + 1);
            v = corner ? h : uint8_t((v + h) / 2);
        }
}

void TerrainLevel::flattenCell(int64_t x, int64_t z) {
    if (!hasCell(x, z)) return;
    uint8_t* a = &heights_[vertexIndex(x, z)];
    uint8_t* b = a + (n_ + 1);
    const uint8_t mean = uint8_t((a[0] + a[1] + b[0] + b[1]) / 4);
    a[0] = a[1] = b[0] = b[1] = mean;
}

void TerrainLevel::addNoise(uint8_t a, Random& random) {
    for (uint8_t& v : heights_) {
        const int32_t d = int32_t(drawBelow(random, 2u * a)) - a;
        v = uint8_t(std::clamp<int32_t>(v + d, 0, 255));
    }
    settleWater();
}

int TerrainLevel::raiseHill(int64_t x, int64_t z, uint8_t peak, int64_t d, Random& random) {
    int deepest = raiseHillRow(x, z, peak, d, random);
    const int spans = subdivide({z + d, z, 0, peak}, {z - d, z, 0, peak}, random, [&](int64_t mid, uint8_t h) {
        return mid >= 0 && mid <= n_ ? raiseHillRow(x, mid, h, d, random) : 0;
    });
    return std::max(deepest, spans);
}

int TerrainLevel::raiseHillRow(int64_t x, int64_t z, uint8_t h, int64_t d, Random& random) {
    if (z < 0 || z > n_) return 0;
    raiseVertex(x, z, h);
    return subdivide({x + d, x, 0, h}, {x - d, x, 0, h}, random, [&](int64_t mid, uint8_t height) {
        raiseVertex(mid, z, height);
        return 0;
    });
}

void TerrainLevel::cutRiver(Random& random) {
    if (n_ == 0) return;
    const uint8_t depth = *std::min_element(heights_.begin(), heights_.end());
    int64_t x = n_ / 4 + drawBelow(random, n_ / 2), z = 0;
    const int64_t tx = n_ / 4 + drawBelow(random, n_ / 2), tz = n_;
    int previous = walk::towards(tx - x, tz - z).primary;
    for (int step = 0; step < 2000 && (x != tx || z != tz); ++step) {
        blendSquare(x, z, depth, drawBelow(random, 8));
        const int64_t dx = tx - x, dz = tz - z;
        const walk::Directions to = walk::towards(dx, dz);
        int direction = to.primary;
        const bool oneAway = (dx == 0 && (dz == 1 || dz == -1)) || (dz == 0 && (dx == 1 || dx == -1));
        if (!oneAway) {
            const bool even = dx == dz || dx == -dz;
            for (int attempt = 0; attempt < 201; ++attempt) {
                const uint32_t r = drawBelow(random, 150);
                if (previous == walk::opposite(to.primary)) direction = to.secondary;
                else if (even) direction = r < 50 ? to.primary : to.secondary;
                else if (r >= 60) direction = to.primary;
                else if (r >= 30) direction = to.secondary;
                else if (r >= 7) direction = walk::opposite(to.secondary);
                else direction = walk::opposite(to.primary);
                const int64_t nx = x + walk::dx[direction], nz = z + walk::dz[direction];
                if (hasCell(nx, nz) && !tile::holdsWater(tileAt(nx, nz))) break;
            }
        }
        setTile(x, z, walk::piece[4 * previous + direction]);
        x += walk::dx[direction];
        z += walk::dz[direction];
        previous = direction;
    }
}

void TerrainLevel::layRoad(int64_t x, int64_t z, int64_t tx, int64_t tz, int32_t wander, Random& random) {
    wander = std::max(wander, 4);
    int previous = walk::towards(tx - x, tz - z).primary;
    // A walk biased to its target ends long before this; the bound is the same on every machine.
    const int64_t guard = 4 * int64_t(n_) * n_;
    for (int64_t step = 0; step < guard && (x != tx || z != tz); ++step) {
        const int64_t dx = tx - x, dz = tz - z;
        const walk::Directions to = walk::towards(dx, dz);
        int direction = to.primary;
        const bool oneAway = (dx == 0 && (dz == 1 || dz == -1)) || (dz == 0 && (dx == 1 || dx == -1));
        if (!oneAway) {
            const int32_t r = int32_t(drawBelow(random, 150));
            if (previous == walk::opposite(to.primary)) direction = to.secondary;
            else if (r > wander) direction = to.primary;
            else if (r > wander / 2) direction = previous;
            else if (r >= wander / 4) direction = (to.primary + 1) & 3;
            else direction = (to.primary + 3) & 3;
        }
        // Water keeps its cell: the road has a gap there.
        if (hasCell(x, z) && !tile::isWater(tileAt(x, z))) {
            const uint8_t piece = walk::piece[4 * previous + direction];
            const uint8_t old = tileAt(x, z);
            const uint8_t shape = tile::isRoad(old) ? tile::maskToShape[tile::shapeToMask[piece] | tile::maskOf(old)] : piece;
            setTile(x, z, uint8_t(tile::Road + shape));
            flattenCell(x, z);
        }
        x += walk::dx[direction];
        z += walk::dz[direction];
        previous = direction;
    }
}

void TerrainLevel::shapeTiles() {
    auto neighbours = [&](int64_t x, int64_t z, bool (*member)(uint8_t)) {
        uint8_t mask = 0;
        if (hasCell(x + 1, z) && member(tileAt(x + 1, z))) mask |= tile::East;
        if (hasCell(x, z - 1) && member(tileAt(x, z - 1))) mask |= tile::North;
        if (hasCell(x - 1, z) && member(tileAt(x - 1, z))) mask |= tile::West;
        if (hasCell(x, z + 1) && member(tileAt(x, z + 1))) mask |= tile::South;
        return mask;
    };
    auto isRoad = [](uint8_t c) { return tile::isRoad(c); };
    auto holdsWater = [](uint8_t c) { return tile::holdsWater(c); };
    for (int64_t z = 0; z < n_; ++z)
        for (int64_t x = 0; x < n_; ++x) {
            uint8_t& t = tiles_[cellIndex(x, z)];
            if (!tile::isRoad(t)) continue;
            t = uint8_t((t < tile::SecondRoad ? tile::Road : tile::SecondRoad) + tile::maskToShape[neighbours(x, z, isRoad)]);
        }
    for (int64_t z = 0; z < n_; ++z)
        for (int64_t x = 0; x < n_; ++x) {
            if (!tile::isWater(tileAt(x, z))) continue;
            uint8_t mask = neighbours(x, z, holdsWater);
            if (mask == 7 || mask == 11 || mask == 13 || mask == 14 || mask == 15) {
                auto wet = [&](int64_t cx, int64_t cz) { return hasCell(cx, cz) && tile::holdsWater(tileAt(cx, cz)); };
                const bool se = wet(x + 1, z + 1), ne = wet(x + 1, z - 1), nw = wet(x - 1, z - 1), sw = wet(x - 1, z + 1);
                bool open = false;
                switch (mask) {
                case 15: open = (se && ne) || (ne && nw) || (nw && sw) || (sw && se); break;
                case 7: open = ne && nw; break;   // east, north, west
                case 11: open = se && ne; break;  // east, north, south
                case 13: open = se && sw; break;  // east, west, south
                case 14: open = nw && sw; break;  // north, west, south
                }
                if (open) mask = 0;
            }
            tiles_[cellIndex(x, z)] = tile::maskToShape[mask];
        }
    settleWater();
}

void TerrainLevel::settleWater() {
    uint8_t level = 255;
    for (int64_t z = 0; z < n_; ++z)
        for (int64_t x = 0; x < n_; ++x)
            if (tile::holdsWater(tiles_[cellIndex(x, z)])) level = std::min(level, heights_[vertexIndex(x, z)]);
    for (int64_t z = 0; z < n_; ++z)
        for (int64_t x = 0; x < n_; ++x) {
            const uint8_t t = tiles_[cellIndex(x, z)];
            if (tile::holdsWater(t)) blendSquare(x, z, level, 0);
            else if (tile::isRoad(t) || t == tile::Yard) flattenCell(x, z);
        }
}

void TerrainLevel::smooth() {
    const int64_t last = n_;
    for (int64_t z = 0; z <= last; ++z)
        for (int64_t x = 0; x <= last; ++x) {
            int32_t sum = 0, count = 0;
            for (int64_t j = z - 1; j <= z + 1; ++j)
                for (int64_t i = x - 1; i <= x + 1; ++i)
                    if (hasVertex(i, j)) {
                        sum += heights_[vertexIndex(i, j)];
                        ++count;
                    }
            heights_[vertexIndex(x, z)] = uint8_t(sum / count);
        }
    settleWater();
}
