#include "battle/ground/generator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <set>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/error.h"
#include "tests/battle/ground/ground_fixture.h"

namespace {

using Codes = std::array<uint8_t, 9>;

Codes all(uint8_t code) {
    Codes c;
    c.fill(code);
    return c;
}

uint64_t generatedDigest(const Codes& codes, uint32_t seed) {
    Terrain terrain;
    SceneryGrid objects;
    Random random = seeded(seed);
    terrain.generate(codes, random, objects);
    return battlefieldDigest(terrain, objects);
}

int objectCount(const SceneryGrid& grid) {
    int n = 0;
    SceneryIterator it(grid);
    while (it.next()) ++n;
    return n;
}

TEST(TerrainProfiles, MixByTheWindowsWeights) {
    const TerrainProfile three = mixProfiles(all(3));
    EXPECT_EQ(three.fill, 76);
    EXPECT_EQ(three.hill, 80);
    EXPECT_EQ(three.river, 255);
    EXPECT_EQ(three.kinds[2], 16);

    const TerrainProfile mixed = mixProfiles(Codes{0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(mixed.fill, 76) << "the centre's fill";
    EXPECT_EQ(mixed.hill, (32 + 8 + 160 + 800 + 8 + 48 + 96 + 200) / 20);
    EXPECT_EQ(mixed.objects, (128 + 32 + 64 + 256 + 60 + 32 + 128 + 32) / 20);
    EXPECT_EQ(mixed.kinds[1], (16 + 2 * 16 + 128 + 2 * 16 + 12) / 20);
    // Codes 10-15 make open country, like code 0.
    EXPECT_EQ(generatedDigest(all(12), 5), generatedDigest(all(0), 5));
    EXPECT_THROW(mixProfiles(Codes{0, 0, 0, 0, 16, 0, 0, 0, 0}), Error);
}

TEST(Generator, AllWaterIsAFlatPondWithNothingOnIt) {
    Terrain terrain;
    SceneryGrid objects;
    Random random = seeded(77);
    const Random before = random;
    terrain.generate(all(1), random, objects);
    for (int l = 0; l < 4; ++l) {
        for (uint8_t t : terrain.level(l).tiles()) ASSERT_EQ(t, tile::Pond) << "level " << l;
        for (uint8_t h : terrain.level(l).heights()) ASSERT_EQ(h, 0) << "level " << l;
    }
    EXPECT_EQ(objectCount(objects), 0);
    // The river's test byte and the four roads' test bytes; no kind, hill or object draws.
    EXPECT_EQ(drawsBetween(before, random), 5);
}

TEST(Generator, HillZeroDrawsNoNoiseAndNoMounds) {
    TerrainLevel level = levelOf(16, 69);
    for (uint8_t& h : level.heights()) h = 30;
    Random random = seeded(3);
    const Random before = random;
    raiseGround(level, 0, random);
    EXPECT_EQ(drawsBetween(before, random), 0);
    for (uint8_t h : level.heights()) ASSERT_EQ(h, 0);

    // A window whose hill mixes down to 0 stays flat through the whole generation.
    const Codes lowWindow = {2, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(mixProfiles(lowWindow).hill, 0);
    Terrain terrain;
    SceneryGrid objects;
    Random r = seeded(4);
    terrain.generate(lowWindow, r, objects);
    for (uint8_t h : terrain.finest().heights()) ASSERT_EQ(h, 0);
}

TEST(Generator, KindWeightsDrawOnlyForNonZeroWeightsAndStampAtOrBelow) {
    TerrainLevel level = levelOf(8, 69);
    Random random = seeded(11);
    const Random before = random;
    uint8_t none[16] = {};
    scatterKinds(level, none, random);
    EXPECT_EQ(drawsBetween(before, random), 0);

    // One kind whose weight equals the first test byte: it stamps on the first pass.
    Random peek = random;
    const uint8_t first = peek.nextByte();
    uint8_t one[16] = {};
    one[6] = first == 0 ? 1 : first;
    const Random start = random;
    scatterKinds(level, one, random);
    // The same walk by hand: one byte a pass, three more when it is at most the weight.
    Random expected = start;
    int stamps = 0;
    for (int pass = 0; pass < 10; ++pass)
        if (expected.nextByte() <= one[6]) {
            ++stamps;
            for (int i = 0; i < 3; ++i) expected.next();
        }
    EXPECT_EQ(drawsBetween(start, random), drawsBetween(start, expected));
    EXPECT_GE(stamps, 1);
    int stamped = 0;
    for (uint8_t t : level.tiles()) stamped += t == 70;
    EXPECT_GT(stamped, 0);
}

TEST(Generator, RiverRunsFromTheNorthEdgeToTheSouthEdge) {
    TerrainLevel level = levelOf(128, 69);
    for (uint8_t& h : level.heights()) h = 20;
    level.setVertexHeight(100, 100, 3);
    Random random = seeded(1862);
    level.cutRiver(random);
    for (int z = 0; z < 128; ++z) {
        int wet = 0;
        for (int x = 0; x < 128; ++x) wet += tile::isWater(level.tileAt(x, z));
        ASSERT_GT(wet, 0) << "row " << z;
    }
    int start = -1;
    for (int x = 0; x < 128; ++x)
        if (tile::isWater(level.tileAt(x, 0))) start = x;
    EXPECT_GE(start, 32);
    EXPECT_LT(start, 96);
    // Cut down to the lowest height of the field.
    for (int x = 0; x < 128; ++x)
        if (tile::isWater(level.tileAt(x, 64))) {
            EXPECT_EQ(level.vertexHeight(x, 64), 3);
        }
}

TEST(Generator, ARiverBoxedInByWaterTakesItsLastTry) {
    TerrainLevel level = levelOf(8, tile::Pond);
    Random random = seeded(5);
    const Random before = random;
    level.cutRiver(random);
    // Two ends, then per step one width and 201 tries; a last step straight onto the end
    // draws only its width.
    const int draws = drawsBetween(before, random);
    ASSERT_GT(draws, 2);
    EXPECT_LE((draws - 2) % 202, 1) << draws;
    EXPECT_GE((draws - 2) / 202, 1);
}

TEST(Generator, WalkDirectionsPointToPlusWhereNoDistanceIsLeft) {
    struct Case {
        int64_t dx, dz;
        int primary, secondary;
    };
    const Case cases[] = {
        {5, 0, walk::East, walk::South},  {-5, 0, walk::West, walk::South}, {0, 5, walk::South, walk::East},
        {0, -5, walk::North, walk::East}, {3, -3, walk::North, walk::East}, {-2, 7, walk::South, walk::West},
        {-7, 2, walk::West, walk::South}, {0, 0, walk::South, walk::East},
    };
    for (const Case& c : cases) {
        const walk::Directions d = walk::towards(c.dx, c.dz);
        EXPECT_EQ(d.primary, c.primary) << c.dx << "," << c.dz;
        EXPECT_EQ(d.secondary, c.secondary) << c.dx << "," << c.dz;
    }
}

TEST(Generator, PiecesJoinTheSideComeInByAndTheSideLeftBy) {
    const uint8_t side[4] = {tile::South, tile::West, tile::North, tile::East};
    for (int in = 0; in < 4; ++in)
        for (int out = 0; out < 4; ++out) {
            const uint8_t mask = tile::shapeToMask[walk::piece[4 * in + out]];
            // A reversal turns into the straight piece of its axis.
            const uint8_t expected = out == walk::opposite(in) ? uint8_t(side[in] | side[walk::opposite(in)])
                                                               : uint8_t(side[walk::opposite(in)] | side[out]);
            EXPECT_EQ(mask, expected) << in << " " << out;
        }
}

// A straight road across row 3 of an 8 x 8 level with something laid across column 4.
TerrainLevel roadAcross(uint8_t crossing, uint8_t at6) {
    TerrainLevel level = levelOf(8, 69);
    for (int z = 0; z < 8; ++z) level.setTile(4, z, crossing);
    level.setTile(6, 3, at6);
    Random random = seeded(9);
    level.layRoad(0, 3, 8, 3, 4, random);
    return level;
}

TEST(Generator, RoadsMergeWhereTheyCrossAndLeaveWaterAlone) {
    const uint8_t northSouth = tile::maskToShape[tile::North | tile::South];
    const uint8_t eastWest = tile::maskToShape[tile::East | tile::West];
    const TerrainLevel overRoad = roadAcross(uint8_t(tile::Road + northSouth), tile::Pond);
    for (int x = 0; x < 8; ++x) ASSERT_TRUE(tile::isRoad(overRoad.tileAt(x, 3))) << "a straight road, cell " << x;
    EXPECT_EQ(overRoad.tileAt(4, 3), tile::Road + tile::maskToShape[15]) << "one crossing";
    EXPECT_EQ(overRoad.tileAt(6, 3), tile::Road + eastWest) << "a pond is built over";
    EXPECT_EQ(overRoad.tileAt(4, 2), tile::Road + northSouth);

    const TerrainLevel overRiver = roadAcross(northSouth, 69);
    EXPECT_EQ(overRiver.tileAt(4, 3), northSouth) << "the river keeps its cell";
    EXPECT_EQ(overRiver.tileAt(3, 3), tile::Road + eastWest);
    EXPECT_EQ(overRiver.tileAt(5, 3), tile::Road + eastWest);
}

TEST(Generator, ARoadThatCannotArriveStopsAtItsGuard) {
    TerrainLevel level = levelOf(4, 69);
    Random random = seeded(2);
    const Random before = random;
    level.layRoad(0, 2, 1000000, 2, 20, random);
    EXPECT_EQ(drawsBetween(before, random), 4 * 4 * 4);
}

TEST(Generator, BlendSquareNeverMovesTheLastVertexRowOrColumn) {
    TerrainLevel level = levelOf(4, 69);
    for (uint8_t& h : level.heights()) h = 10;
    level.blendSquare(3, 1, 2, 0);
    EXPECT_EQ(level.vertexHeight(3, 1), 2);
    EXPECT_EQ(level.vertexHeight(3, 2), 2);
    EXPECT_EQ(level.vertexHeight(4, 1), 10);
    EXPECT_EQ(level.vertexHeight(4, 2), 10);

    level.blendSquare(1, 2, 0, 1);
    EXPECT_EQ(level.vertexHeight(1, 2), 0);
    EXPECT_EQ(level.vertexHeight(2, 3), 0);
    EXPECT_EQ(level.vertexHeight(0, 1), 5);
    EXPECT_EQ(level.vertexHeight(3, 3), 5);
    EXPECT_EQ(level.vertexHeight(1, 4), 10);
    EXPECT_EQ(level.vertexHeight(4, 3), 10);
}

TEST(Generator, MoundStacksStayWithinTenSpans) {
    TerrainLevel level = levelOf(128, 69);
    Random random = seeded(8);
    int deepest = 0;
    // Every half-size the generator can draw.
    for (int d = 0; d <= 129 / 8 + 129 / 2 - 1; ++d) deepest = std::max(deepest, level.raiseHill(64, 64, 250, d, random));
    EXPECT_LE(deepest, 7);
    // Far wider than any field: the spans that do not fit are left whole, and it ends.
    EXPECT_EQ(level.raiseHill(64, 64, 250, 100000, random), TerrainLevel::SpanStackSize);
    EXPECT_EQ(level.vertexHeight(64, 64), 250);
    EXPECT_EQ(level.raiseHill(64, 64, 100, 0, random), 2);
}

TEST(Generator, FieldObjectsStandOnTheirYards) {
    TerrainLevel level = levelOf(128, 69);
    SceneryGrid objects;
    Random random = seeded(31);
    scatterFieldObjects(level, 128, random, objects);
    const int count = objectCount(objects);
    EXPECT_GE(count, 64);
    EXPECT_LE(count, 64 + 127);
    SceneryIterator it(objects);
    while (const GridObject* o = it.next()) {
        const auto* s = static_cast<const SceneryObject*>(o);
        ASSERT_LT(s->type(), 12);
        ASSERT_LT(s->facing(), 3);
        const int32_t cx = Terrain::cellIndex(s->x), cz = Terrain::cellIndex(s->z);
        if (fieldObjectPlacement[s->type()] == 1) {
            EXPECT_EQ(s->x, Terrain::cellToWorld(cx) + 60);
            EXPECT_EQ(s->z, Terrain::cellToWorld(cz) + 60);
            EXPECT_EQ(level.tileAt(cx, cz), tile::Yard);
        } else {
            EXPECT_EQ(s->x, Terrain::cellToWorld(cx));
            EXPECT_EQ(s->z, Terrain::cellToWorld(cz));
            for (int j = -1; j <= 0; ++j)
                for (int i = -1; i <= 0; ++i)
                    if (level.hasCell(cx + i, cz + j)) {
                        EXPECT_EQ(level.tileAt(cx + i, cz + j), tile::Yard);
                    }
        }
    }
    Random none = seeded(1);
    const Random before = none;
    scatterFieldObjects(level, 0, none, objects);
    EXPECT_EQ(drawsBetween(before, none), 0);
}

TEST(Generator, ProfilesLookAsTheirKindsSay) {
    // Forest is mostly wood, open country mostly open ground, the mountains are high.
    Terrain terrain;
    SceneryGrid objects;
    Random random = seeded(1863);
    terrain.generate(all(6), random, objects);
    int wooded = 0;
    for (uint8_t t : terrain.finest().tiles()) wooded += tile::isGroundKind(t) && tile::cover(t) != 0;
    EXPECT_GT(wooded, 128 * 128 / 2);

    terrain.generate(all(8), random, objects);
    int highest = 0;
    for (uint8_t h : terrain.finest().heights()) highest = std::max<int>(highest, h);
    EXPECT_GT(highest, 100);

    terrain.generate(all(3), random, objects);
    int wetTop = 0;
    for (int x = 0; x < 128; ++x) wetTop += tile::isWater(terrain.tileAt(x, 0));
    EXPECT_GT(wetTop, 0) << "a major river's cell always has its river";
}

TEST(Generator, SameSeedSameFieldAcrossProcessesAndGenerations) {
    const Codes window = {7, 7, 3, 9, 7, 3, 9, 8, 3};
    const uint64_t here = generatedDigest(window, 1864);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uint64_t there = generatedDigest(window, 1864);
        const ssize_t written = write(pipeEnds[1], &there, sizeof there);
        _exit(written == sizeof there ? 0 : 1);
    }
    uint64_t there = 0;
    EXPECT_EQ(read(pipeEnds[0], &there, sizeof there), ssize_t(sizeof there));
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(there, here);

    // A terrain used before gives the same field as a new one.
    Terrain terrain;
    SceneryGrid objects;
    Random first = seeded(99);
    terrain.generate(all(8), first, objects);
    Random again = seeded(1864);
    terrain.generate(window, again, objects);
    EXPECT_EQ(battlefieldDigest(terrain, objects), here);
}

// Any change in the order or the number of draws changes these.
TEST(Generator, GoldenDigests) {
    struct Case {
        Codes codes;
        uint32_t seed;
        uint64_t digest;
    };
    const Case cases[] = {
        {all(0), 1861, 0x4aa92fb785b6e3a9ull},
        {all(3), 1861, 0x1cd53bcf6ca66b58ull},
        {all(6), 1861, 0x19e70044eb075ce1ull},
        {all(8), 1861, 0x2a6cba5a6ef9250dull},
        {{7, 7, 3, 9, 7, 3, 9, 8, 3}, 1864, 0xb30d67919544c34eull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generatedDigest(c.codes, c.seed), c.digest) << std::hex << int(c.codes[4]) << " " << c.seed;
}

} // namespace
