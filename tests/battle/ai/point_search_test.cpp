#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

using planner::cellOf;

class PointSearchTest : public PlannerTest {};

// Due east from cell (30, 64) towards (110, 64): the first row scanned starts at (34, 61), and
// the row five cells further on runs from (39, 59) to (39, 52).
TEST_F(PointSearchTest, FindPositionTakesTheHighestCoveredGroundAlongTheBearing) {
    const MapPoint from = corner(30, 64), towards = corner(110, 64);
    struct Case {
        const char* name;
        int hillX, hillY;      // a raised vertex, none when negative
        int coverX, coverY;    // a wooded cell, none when negative
        int wantX, wantY;
    };
    const Case cases[] = {
        {"flat ground keeps the first candidate", -1, -1, -1, -1, 34, 61},
        {"a hill wins", 39, 59, -1, -1, 39, 59},
        {"cover wins a tie", -1, -1, 39, 59, 39, 59},
        {"a hill beats later cover", 39, 59, 39, 58, 39, 59},
    };
    for (const Case& c : cases) {
        levelGround(*battle->terrain);
        if (c.hillX >= 0) ground().setVertexHeight(c.hillX, c.hillY, 90);
        if (c.coverX >= 0) ground().setTile(c.coverX, c.coverY, coveredTile());
        EXPECT_EQ(planner->findPosition(from, towards, false), corner(c.wantX, c.wantY)) << c.name;
    }
}

TEST_F(PointSearchTest, FindPositionKeepsTheStartWhenTheTargetIsTooClose) {
    const MapPoint from = corner(60, 64);
    ground().setVertexHeight(62, 64, 200);
    // Three times 0x1e000 is the least distance that is searched.
    EXPECT_EQ(planner->findPosition(from, {from.x + 3 * 0x1e000 - 1, from.y}, true), from);
    EXPECT_NE(planner->findPosition(from, {from.x + 3 * 0x1e000 + 64 * 120 * 2, from.y}, true), from);
}

TEST_F(PointSearchTest, FindPositionNeverChoosesACellNearTheBorder) {
    // High ground all along the border must not draw the search to it.
    const int n = ground().cells();
    for (int i = 0; i <= n; ++i)
        for (int edge : {1, 2, 5, 8, n - 8, n - 5, n - 1})
            ground().setVertexHeight(i, edge, 200), ground().setVertexHeight(edge, i, 200);
    const MapPoint starts[] = {corner(3, 3), corner(120, 64), corner(64, 125), corner(10, 100)};
    for (MapPoint from : starts) {
        const MapPoint got = planner->findPosition(from, {0, 0}, true);
        if (got == from) continue;
        EXPECT_GT(cellOf(got.x), 8);
        EXPECT_LT(cellOf(got.x), n - 8);
        EXPECT_GT(cellOf(got.y), 8);
        EXPECT_LT(cellOf(got.y), n - 8);
    }
}

TEST_F(PointSearchTest, FindPositionPassesOverHighGroundNearAnEnemy) {
    // Due south the rows are sine rows: a hill within reach of an enemy brigade is passed over.
    buildBrigadeDuel(sides());
    Formation* enemy = pathOf(sides(), 2, {1, 1, 1, 1});
    unitAt(enemy).position = corner(120, 120);
    const MapPoint from = corner(64, 20), towards = corner(64, 110);
    const MapPoint free = planner->findPosition(from, towards, false);
    ground().setVertexHeight(cellOf(free.x), cellOf(free.y) + 12, 90);
    const MapPoint hill = planner->findPosition(from, towards, false);
    ASSERT_NE(hill, free);
    unitAt(enemy).position = hill;
    EXPECT_NE(planner->findPosition(from, towards, false), hill);
}

class ApproachTest : public PointSearchTest {
protected:
    void SetUp() override {
        PointSearchTest::SetUp();
        buildBrigadeDuel(sides());
        own = pathOf(sides(), 1, {1, 1, 1, 1});
        enemy = pathOf(sides(), 2, {1, 1, 1, 1});
    }
    // Own brigade at cell (20, 64), the enemy that many cells due east.
    void apart(int cells) {
        unitAt(own).position = corner(20, 64);
        unitAt(enemy).position = corner(20 + cells, 64);
    }
    Formation* own = nullptr;
    Formation* enemy = nullptr;
};

TEST_F(ApproachTest, ShortApproachesGoStraightAtTheEnemy) {
    // 0xf000 is 8 cells: half of it, 4 cells, is too few to search; closer than 0x1e000 (16
    // cells) the high ground found is not used either.
    ground().setVertexHeight(23, 63, 90);
    for (int cells : {3, 7, 15}) {
        apart(cells);
        EXPECT_EQ(planner->findApproach(*own, *enemy), unitAt(enemy).position) << cells;
    }
    unitAt(own).position = {-0x7ffffff, 0};
    EXPECT_EQ(planner->findApproach(*own, *enemy), unitAt(enemy).position) << "off the grid";
}

TEST_F(ApproachTest, MiddleApproachTakesHighGroundAndLongOneAHollow) {
    // Due east the rows are cosine rows two cells wide: the one I cells on covers (19 + I, 65 - I)
    // and (19 + I, 64 - I).
    apart(24);
    EXPECT_EQ(planner->findApproach(*own, *enemy), corner(21, 64)) << "flat: the first candidate";
    ground().setVertexHeight(25, 60, 90);
    EXPECT_EQ(planner->findApproach(*own, *enemy), corner(25, 60)) << "the hill";
    ground().setVertexHeight(27, 58, 3);
    EXPECT_EQ(planner->findApproach(*own, *enemy), corner(25, 60)) << "a hollow is no use on a middle approach";
    apart(40);
    EXPECT_EQ(planner->findApproach(*own, *enemy), corner(27, 58)) << "a long approach takes the hollow";
}

TEST_F(PointSearchTest, SeekHighGroundTiesGoToTheLastCandidate) {
    buildBrigadeDuel(sides());
    Formation* own = pathOf(sides(), 1, {1, 1});
    Formation* other = pathOf(sides(), 2, {1, 1});
    struct Case {
        const char* name;
        int atX, atY;
        std::vector<std::pair<std::pair<int, int>, uint8_t>> heights;
        int wantX, wantY;
    };
    const Case cases[] = {
        {"flat: the last of four", 50, 50, {}, 50, 49},
        {"one higher", 50, 50, {{{49, 51}, 30}}, 49, 51},
        {"lower all round stays", 50, 50, {{{50, 50}, 40}}, 50, 50},
        {"equal to a higher one keeps the later", 50, 50, {{{49, 49}, 30}, {{50, 51}, 30}}, 50, 51},
        {"the border takes no part", 1, 1, {{{50, 50}, 40}}, 1, 2},
        {"nor the far border", 127, 128, {}, 127, 127},
    };
    for (const Case& c : cases) {
        levelGround(*battle->terrain);
        for (const auto& [v, h] : c.heights) ground().setVertexHeight(v.first, v.second, h);
        MapPoint p = corner(c.atX, c.atY);
        planner->seekHighGround(*own, 1, p);
        EXPECT_EQ(p, corner(c.wantX, c.wantY)) << c.name;
    }
    MapPoint p{1000, 1000};
    planner->seekHighGround(*other, 1, p);
    EXPECT_EQ(p, (MapPoint{1000, 1000})) << "only the planner's own side looks";
}

} // namespace
} // namespace planner_test
