#include "battle/ground/line_of_sight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "battle/ground/battle_distances.h"
#include "battle/ground/terrain.h"

namespace {

struct SightPoint {
    int32_t x;
    int32_t y;
};

// The battle position of a cell's centre.
SightPoint centreOf(int32_t cx, int32_t cz) { return {(Terrain::cellToWorld(cx) + 60) * 64, (Terrain::cellToWorld(cz) + 60) * 64}; }

// A flat field of open ground with one ridge row (vertex row 70 at height 10) and one wooded
// cell at the west edge.
class LineOfSight : public ::testing::Test {
protected:
    LineOfSight() {
        TerrainLevel& l = terrain.finest();
        for (uint8_t& t : l.tiles()) t = 69;
        for (int x = 0; x <= 128; ++x) l.setVertexHeight(x, 70, 10);
        l.setTile(0, 50, 65);
    }
    bool sees(SightPoint a, SightPoint b) const { return hasLineOfSight(terrain, a, b); }

    Terrain terrain;
};

TEST_F(LineOfSight, NearPointsAlwaysSee) {
    // Across the ridge, but closer than 100 yards.
    const SightPoint a = {centreOf(10, 69).x, centreOf(10, 69).y};
    const SightPoint b = {a.x, (Terrain::cellToWorld(71) + 10) * 64};
    ASSERT_LT(b.y - a.y, battledistance::AlwaysSeen);
    EXPECT_TRUE(sees(a, b));
    EXPECT_FALSE(sees(centreOf(10, 60), centreOf(10, 80))) << "the same ridge blocks from further off";
    EXPECT_TRUE(sees(centreOf(10, 10), centreOf(40, 20))) << "open ground";
    EXPECT_TRUE(sees(centreOf(10, 60), centreOf(10, 69)));
}

TEST_F(LineOfSight, OneCellSeesUnlessWooded) {
    // Points off the field's west edge are taken in its edge cells, so two points far apart
    // can share one cell.
    const SightPoint inWood = centreOf(0, 50), westOfWood = {-2000000, centreOf(0, 50).y};
    EXPECT_FALSE(sees(westOfWood, inWood));
    const SightPoint inOpen = centreOf(0, 40), westOfOpen = {-2000000, centreOf(0, 40).y};
    EXPECT_TRUE(sees(westOfOpen, inOpen));
}

TEST_F(LineOfSight, OffFieldPointsAreClampedToTheEdge) {
    EXPECT_FALSE(sees({INT32_MAX, centreOf(0, 60).y}, {INT32_MAX, centreOf(0, 80).y})) << "the ridge in column 127";
    EXPECT_TRUE(sees({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}));
    EXPECT_FALSE(sees({INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}));
}

TEST_F(LineOfSight, TheObserversEndIsRaised) {
    TerrainLevel& l = terrain.finest();
    l.setVertexHeight(10, 30, 5);
    l.setVertexHeight(10, 40, 4);
    const SightPoint high = centreOf(10, 30), low = centreOf(10, 50);
    EXPECT_FALSE(sees(high, low)) << "from 5 + 2 down to 0 the line passes 3 over the bump of 4";
    EXPECT_TRUE(sees(low, high)) << "from 0 + 2 up to 5 it passes at 4";
}

TEST_F(LineOfSight, ATargetOnAnObstructingTileIsHiddenFrom100Yards) {
    TerrainLevel& l = terrain.finest();
    l.setTile(60, 10, 64);  // a yard: obstruction 2
    l.setTile(60, 20, 66);  // wood: obstruction 1
    for (int32_t row : {10, 20}) {
        const SightPoint target = centreOf(60, row);
        const SightPoint atRange = {target.x - battledistance::AlwaysSeen, target.y};
        const SightPoint closer = {atRange.x + 1, target.y};
        EXPECT_FALSE(sees(atRange, target)) << row;
        EXPECT_TRUE(sees(closer, target)) << row;
        EXPECT_FALSE(sees(centreOf(0, row), target)) << row;
        EXPECT_TRUE(sees(target, centreOf(0, row))) << "the target itself looks out: " << row;
    }
}

TEST_F(LineOfSight, AHighObstructedCellDoesNotWrapToLowGround) {
    TerrainLevel& l = terrain.finest();
    for (uint8_t& h : l.heights()) h = 255;
    l.setVertexHeight(20, 100, 254);
    l.setTile(20, 100, 64);
    // The line runs at 255; a yard at 254 stands above it, but 254 + 2 summed in a byte would
    // be 0 and let the line through.
    EXPECT_FALSE(sees(centreOf(10, 100), centreOf(30, 100)));
}

// The kept answers are the answers: over many pairs (each asked twice, and both ways), and
// after the ground changed between two updates, when the old ones must go.
TEST_F(LineOfSight, KeptAnswersAreTheAnswersAndGoWhenTheGroundChanges) {
    SightMemo memo;
    uint32_t seed = 1863;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
    std::vector<std::pair<SightPoint, SightPoint>> pairs;
    for (int i = 0; i < 400; ++i) {
        const SightPoint a = centreOf(int32_t(next() % 128), int32_t(next() % 128));
        const SightPoint b = {a.x + int32_t(next() % 400000) - 200000, a.y + int32_t(next() % 400000) - 200000};
        pairs.push_back({a, b});
    }
    int hidden = 0;
    for (int round = 0; round < 2; ++round) {
        memo.newUpdate();
        for (const auto& [a, b] : pairs) {
            ASSERT_EQ(memo.sees(terrain, a, b), sees(a, b));
            ASSERT_EQ(memo.sees(terrain, b, a), sees(b, a));
            hidden += !sees(a, b);
        }
    }
    EXPECT_GT(hidden, 0) << "the ridge hides some";
    // More pairs of cells than the memo has slots, asked twice: pairs that share a slot push
    // each other out and never take each other's answers.
    std::vector<bool> answers;
    for (int round = 0; round < 2; ++round) {
        size_t i = 0;
        for (int a = 0; a < 24 * 24; ++a)
            for (int b = 0; b < 24 * 24; ++b, ++i) {
                const SightPoint from = centreOf(40 + a % 24, 50 + a / 24), to = centreOf(40 + b % 24, 62 + b / 24);
                if (round == 0) answers.push_back(sees(from, to));
                ASSERT_EQ(memo.sees(terrain, from, to), answers[i]) << a << " " << b;
            }
    }
    EXPECT_NE(std::count(answers.begin(), answers.end(), true), 0);
    EXPECT_NE(std::count(answers.begin(), answers.end(), false), 0);
    // The ridge gone: the same questions get the new answers.
    for (int x = 0; x <= 128; ++x) terrain.finest().setVertexHeight(x, 70, 0);
    memo.newUpdate();
    for (const auto& [a, b] : pairs) ASSERT_EQ(memo.sees(terrain, a, b), sees(a, b));
    // A wood planted by writing the tiles directly is seen as well.
    for (uint8_t& t : terrain.finest().tiles()) t = 65;
    memo.newUpdate();
    for (const auto& [a, b] : pairs) ASSERT_EQ(memo.sees(terrain, a, b), sees(a, b));
}

} // namespace
