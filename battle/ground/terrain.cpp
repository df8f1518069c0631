#include "battle/ground/terrain.h"

#include <algorithm>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/digest.h"
#include "framework/core/error.h"

namespace {

// A coarse cell over four fine ones (top-left, top-right, bottom-left, bottom-right).
uint8_t mergeTiles(const uint8_t (&child)[4]) {
    // Each child keeps only its edges on the coarse cell's outline.
    constexpr uint8_t outer[4] = {tile::North | tile::West, tile::East | tile::North, tile::West | tile::South,
                                  tile::East | tile::South};
    auto merged = [&](bool (*member)(uint8_t)) {
        uint8_t mask = 0;
        for (int i = 0; i < 4; ++i)
            if (member(child[i])) mask |= tile::maskOf(child[i]) & outer[i];
        return tile::maskToShape[mask];
    };
    auto any = [&](bool (*member)(uint8_t)) { return std::any_of(child, child + 4, member); };
    auto water = [](uint8_t c) { return tile::isWater(c); };
    auto third = [](uint8_t c) { return tile::isThirdLinear(c); };
    auto road = [](uint8_t c) { return tile::isRoad(c); };
    if (any(water)) return merged(water);
    if (any(third)) return uint8_t(tile::ThirdLinear + merged(third));
    if (any(road)) {
        int first = 0, second = 0;
        for (uint8_t c : child) {
            if (c >= tile::Road && c < tile::SecondRoad) ++first;
            else if (tile::isRoad(c)) ++second;
        }
        return uint8_t((first >= second ? tile::Road : tile::SecondRoad) + merged(road));
    }
    const int s1 = 1 + (child[0] == child[1]) + (child[0] == child[2]) + (child[0] == child[3]);
    const int s2 = 1 + (child[1] == child[2]) + (child[1] == child[3]);
    const int s3 = 1 + (child[2] == child[3]);
    if (s1 >= s2 && s1 >= s3) return child[0];
    if (s2 >= s1 && s2 >= s3) return child[1];
    return child[2];
}

} // namespace

Terrain::Terrain() {
    for (int i = 0; i < LevelCount; ++i) levels_[size_t(i)] = TerrainLevel(uint16_t(FinestCells >> i), FinestCellSize << i);
}

TerrainLevel& Terrain::level(int index) {
    if (index < 0 || index >= LevelCount) throw Error::format("Array out of range (id=%d)", index);
    return levels_[size_t(index)];
}

const TerrainLevel& Terrain::level(int index) const { return const_cast<Terrain*>(this)->level(index); }

int32_t Terrain::cellToWorld(int32_t index) { return int32_t(int64_t(index) * FinestCellSize - HalfMap); }

int Terrain::levelForZoom(int zoom) {
    constexpr int levels[ZoomSteps] = {0, 0, 1, 2, 3};
    if (zoom < 0 || zoom >= ZoomSteps) throw Error::format("Array out of range (id=%d)", zoom);
    return levels[zoom];
}

int32_t Terrain::groundHeight(int zoom, int32_t x, int32_t z) const {
    const TerrainLevel& l = levels_[size_t(levelForZoom(zoom))];
    const int64_t fx0 = int64_t(x) + HalfMap, fz0 = int64_t(z) + HalfMap;
    // West or north of the field is off it too: truncation alone would put it in cell 0.
    if (fx0 < 0 || fz0 < 0) return 0;
    const int32_t size = l.cellSize();
    const int64_t cx = fx0 / size, cz = fz0 / size;
    if (cx >= l.cells() || cz >= l.cells()) return 0;
    const int32_t fx = int32_t(fx0 - cx * size), fz = int32_t(fz0 - cz * size);
    const int32_t h00 = 8 * l.vertexHeight(cx, cz), h10 = 8 * l.vertexHeight(cx + 1, cz);
    const int32_t h01 = 8 * l.vertexHeight(cx, cz + 1), h11 = 8 * l.vertexHeight(cx + 1, cz + 1);
    const int32_t top = h00 + (h10 - h00) * fx / size;
    const int32_t bottom = h01 + (h11 - h01) * fx / size;
    return top + (bottom - top) * fz / size;
}

void Terrain::buildCoarseLevels() {
    for (int l = 1; l < LevelCount; ++l) {
        const TerrainLevel& fine = levels_[size_t(l - 1)];
        TerrainLevel& coarse = levels_[size_t(l)];
        const int32_t n = coarse.cells();
        for (int32_t z = 0; z <= n; ++z)
            for (int32_t x = 0; x <= n; ++x) {
                int32_t sum = 0, count = 0;
                for (int32_t j = -1; j <= 1; ++j)
                    for (int32_t i = -1; i <= 1; ++i)
                        if (fine.hasVertex(2 * x + i, 2 * z + j)) {
                            sum += fine.vertexHeight(2 * x + i, 2 * z + j);
                            ++count;
                        }
                coarse.setVertexHeight(x, z, uint8_t(sum / count));
            }
        for (int32_t z = 0; z < n; ++z)
            for (int32_t x = 0; x < n; ++x) {
                const uint8_t child[4] = {fine.tileAt(2 * x, 2 * z), fine.tileAt(2 * x + 1, 2 * z), fine.tileAt(2 * x, 2 * z + 1),
                                          fine.tileAt(2 * x + 1, 2 * z + 1)};
                coarse.setTile(x, z, mergeTiles(child));
            }
    }
}

void Terrain::loadFinest(uint16_t version, uint16_t n, std::span<const uint8_t> heights, std::span<const uint8_t> tiles) {
    TerrainLevel& finest = levels_[0];
    if (n != finest.cells() || heights.size() != finest.heights().size() || tiles.size() != finest.tiles().size())
        throw Error::format("Grid size is wrong in battle file");
    // Checked whole before anything is copied, so a refused grid changes nothing.
    for (size_t i = 0; i < tiles.size(); ++i) {
        const uint8_t code = version == 0 ? tile::fromOldNumbering(tiles[i]) : tiles[i];
        if (code >= tile::CodeCount)
            throw Error::format("Tile code %d at cell (%d, %d) is not a battlefield tile", int(code), int(i % n), int(i / n));
    }
    std::copy(heights.begin(), heights.end(), finest.heights().begin());
    for (size_t i = 0; i < tiles.size(); ++i) finest.tiles()[i] = version == 0 ? tile::fromOldNumbering(tiles[i]) : tiles[i];
    buildCoarseLevels();
}

size_t Terrain::gridBytes() const {
    size_t bytes = 0;
    for (const TerrainLevel& l : levels_) bytes += l.heights().size() + l.tiles().size();
    return bytes;
}

void Terrain::digest(Digest& digest) const {
    for (const TerrainLevel& l : levels_) {
        digest.u32(l.cells());
        digest.bytes(l.heights().data(), l.heights().size());
        digest.bytes(l.tiles().data(), l.tiles().size());
    }
}

uint64_t battlefieldDigest(const Terrain& terrain, const SceneryGrid& fieldObjects) {
    Digest digest;
    terrain.digest(digest);
    SceneryIterator objects(fieldObjects);
    uint32_t count = 0;
    GridObject::Record record{};
    while (const GridObject* object = objects.next()) {
        object->save(record);
        digest.bytes(record.data(), record.size());
        ++count;
    }
    digest.u32(count);
    return digest.value;
}
