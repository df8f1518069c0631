#include "battle/ground/generator.h"

#include <algorithm>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/error.h"
#include "framework/core/random.h"

namespace {

constexpr TerrainProfile openCountry = {69, 32, 128, 128, 128, {0, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}};
constexpr uint8_t lowlandKinds[16] = {0, 0, 16, 0, 4, 8, 0, 0, 0, 8, 8, 16, 0, 0, 0, 0};

constexpr TerrainProfile lowland(uint8_t hill, uint8_t river, uint8_t road) {
    TerrainProfile p = {76, hill, river, road, 32, {}};
    for (int i = 0; i < 16; ++i) p.kinds[i] = lowlandKinds[i];
    return p;
}

constexpr int mixWeights[9] = {1, 2, 1, 2, 8, 2, 1, 2, 1};
constexpr int mixTotal = 20;

} // namespace

const TerrainProfile terrainProfiles[CampaignTerrainCodes] = {
    openCountry,
    {75, 0, 0, 0, 0, {}},
    lowland(8, 200, 16),
    lowland(80, 255, 32),
    lowland(100, 255, 64),
    {76, 4, 100, 70, 30, {0, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
    {66, 48, 8, 80, 32, {0, 128, 0, 64, 64, 16, 4, 4, 4, 16, 16, 4, 16, 16, 0, 0}},
    {69, 48, 128, 128, 64, {0, 16, 16, 16, 16, 0, 16, 16, 16, 16, 4, 4, 4, 0, 0, 0}},
    {77, 200, 64, 64, 32, {0, 12, 12, 12, 12, 4, 0, 0, 0, 0, 4, 4, 0, 0, 8, 8}},
    {77, 64, 64, 64, 32, {0, 16, 16, 16, 16, 16, 16, 4, 4, 4, 8, 4, 4, 0, 8, 8}},
    openCountry, openCountry, openCountry, openCountry, openCountry, openCountry,
};

const uint8_t fieldObjectPlacement[12] = {2, 2, 1, 1, 2, 2, 2, 2, 1, 1, 2, 2};

TerrainProfile mixProfiles(std::span<const uint8_t, 9> codes) {
    int hill = 0, river = 0, road = 0, objects = 0, kinds[16] = {};
    for (int i = 0; i < 9; ++i) {
        if (codes[size_t(i)] >= CampaignTerrainCodes) throw Error::format("Array out of range (id=%d)", int(codes[size_t(i)]));
        const TerrainProfile& p = terrainProfiles[codes[size_t(i)]];
        const int w = mixWeights[i];
        hill += w * p.hill;
        river += w * p.river;
        road += w * p.road;
        objects += w * p.objects;
        for (int k = 0; k < 16; ++k) kinds[k] += w * p.kinds[k];
    }
    TerrainProfile mixed = {terrainProfiles[codes[4]].fill, uint8_t(hill / mixTotal), uint8_t(river / mixTotal),
                            uint8_t(road / mixTotal), uint8_t(objects / mixTotal), {}};
    for (int k = 0; k < 16; ++k) mixed.kinds[k] = uint8_t(kinds[k] / mixTotal);
    return mixed;
}

void scatterKinds(TerrainLevel& level, const uint8_t (&weights)[16], Random& random) {
    const uint32_t n = level.cells();
    for (int pass = 0; pass < 10; ++pass)
        for (int j = 0; j < 16; ++j) {
            const uint8_t w = weights[j];
            // A kind of weight 0 draws nothing at all.
            if (w == 0 || random.nextByte() > w) continue;
            const int64_t x = drawBelow(random, n);
            const int64_t z = drawBelow(random, n);
            const uint8_t size = uint8_t(drawBelow(random, w) + 1);
            level.stampTiles(uint8_t(tile::Yard + j), x, z, size, false, false);
        }
}

void raiseGround(TerrainLevel& level, uint8_t hill, Random& random) {
    level.fillHeights(hill / 2);
    if (hill == 0) return;
    level.addNoise(uint8_t(hill / 2), random);
    const uint32_t vertices = level.vertices();
    for (int i = 0; i < hill; ++i) {
        const int64_t x = drawBelow(random, vertices);
        const int64_t z = drawBelow(random, vertices);
        int32_t peak = hill / 4;
        peak += int32_t(drawBelow(random, hill));
        const uint8_t top = uint8_t(peak + 1);
        int64_t halfSize = vertices / 8;
        halfSize += drawBelow(random, vertices / 2);
        level.raiseHill(x, z, top, halfSize, random);
    }
}

void cutRiverByChance(TerrainLevel& level, uint8_t chance, Random& random) {
    if (random.nextByte() < chance) level.cutRiver(random);
}

void layRoads(TerrainLevel& level, uint8_t chance, Random& random) {
    const int64_t n = level.cells();
    constexpr int32_t wander = 20;
    for (int road = 0; road < 4; ++road) {
        if (random.nextByte() >= chance) continue;
        const int64_t a = drawBelow(random, uint32_t(n));
        const int64_t b = drawBelow(random, uint32_t(n));
        // West edge to just beyond the east edge, then north edge to just beyond the south.
        if (road < 2) level.layRoad(0, b, n, a, wander, random);
        else level.layRoad(b, 0, a, n, wander, random);
    }
}

void scatterFieldObjects(TerrainLevel& level, uint8_t amount, Random& random, SceneryGrid& fieldObjects) {
    uint32_t count = amount / 2;
    count += drawBelow(random, amount);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t z = int32_t(drawBelow(random, Terrain::MapSize)) - Terrain::HalfMap;
        int32_t x = int32_t(drawBelow(random, Terrain::MapSize)) - Terrain::HalfMap;
        const uint8_t facing = uint8_t(drawBelow(random, 3));
        const uint8_t type = uint8_t(drawBelow(random, SceneryObject::FieldObjectTypes));
        const uint8_t placement = fieldObjectPlacement[type];
        if (placement != 0) {
            const int32_t cx = Terrain::cellIndex(x), cz = Terrain::cellIndex(z);
            x = Terrain::cellToWorld(cx);
            z = Terrain::cellToWorld(cz);
            if (placement & 1) {
                x += Terrain::FinestCellSize / 2;
                z += Terrain::FinestCellSize / 2;
            }
            level.stampTiles(tile::Yard, cx, cz, placement, false, false);
        }
        // Every point drawn lies on the field; one that did not would simply not be kept.
        (void)fieldObjects.insert(std::make_unique<SceneryObject>(type, GroundPoint{x, z}, facing));
    }
}

void Terrain::generate(std::span<const uint8_t, 9> codes, Random& random, SceneryGrid& fieldObjects) {
    const TerrainProfile profile = mixProfiles(codes);
    fieldObjects.clear();
    TerrainLevel& level = levels_[size_t(levelForZoom(0))];
    // A fresh field, whatever was generated or loaded before.
    std::fill(level.heights().begin(), level.heights().end(), 0);
    std::fill(level.tiles().begin(), level.tiles().end(), 0);
    level.fillTiles(profile.fill, false, false);
    scatterKinds(level, profile.kinds, random);
    raiseGround(level, profile.hill, random);
    cutRiverByChance(level, profile.river, random);
    layRoads(level, profile.road, random);
    scatterFieldObjects(level, profile.objects, random, fieldObjects);
    level.shapeTiles();
    for (int i = 0; i < 3; ++i) level.smooth();
    buildCoarseLevels();
    level.shapeTiles();
}
