// The unit update's grid of brigades: a query finds exactly the enemy brigades whose boxes lie
// within reach (and those whose boxes are empty, and any added), in the order of the side's
// tree, wherever the point and the brigades stand, also after a box has grown.
#include "battle/state/contact_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "battle/combat/contact.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "tests/battle/battle_fixture.h"

using namespace battle_test;

namespace {

constexpr int32_t Reach = 139636;

class ContactGridTest : public BattleTest {
protected:
    // The grid and the brigades' boxes as the unit update sets them up.
    void startUpdate() {
        BattleState::ScanAid& aid = battle->scanAid;
        ++aid.cycle;
        aid.active = true;
        ASSERT_TRUE(aid.grid.start(sides()));
        for (uint32_t i = 0; i < aid.grid.count(); ++i) brigadeUnit(aid.grid.brigade(i)).refreshBox(i);
    }
    static BrigadeUnit& brigadeUnit(const Formation* f) { return *static_cast<BrigadeUnit*>(f->battleUnit.get()); }
    // A side's brigades with units, depth first in the children's order.
    static void walk(Formation* f, std::vector<Formation*>& out) {
        for (; f; f = f->nextSibling) {
            if (f->level == LevelBrigade) {
                if (f->battleUnit) out.push_back(f);
            } else if (f->level < LevelBrigade) {
                walk(f->firstChild, out);
            }
        }
    }
    std::vector<Formation*> query(MapPoint p, std::vector<uint32_t> extra = {}) {
        ContactGrid& grid = battle->scanAid.grid;
        grid.begin(2, p.x, p.y, Reach);
        for (uint32_t i : extra) grid.also(i);
        std::vector<Formation*> found;
        for (uint32_t i : grid.found()) found.push_back(grid.brigade(i));
        return found;
    }
    std::vector<Formation*> expected(MapPoint p, const std::vector<Formation*>& also = {}) {
        std::vector<Formation*> all, out;
        walk(sides().find(2)->firstChild, all);
        for (Formation* b : all)
            if (brigadeUnit(b).boxDistance(p) < Reach || std::find(also.begin(), also.end(), b) != also.end())
                out.push_back(b);
        return out;
    }
};

TEST_F(ContactGridTest, AQueryFindsTheBrigadesWithinReachInTheTreesOrder) {
    Command north = addCommand(sides(), 1, {0, 0});
    addBrigade(sides(), north.division, {0, 0}, {infantry()});
    Command south = addCommand(sides(), 2, {0, 0});
    Formation* second = addDivision(sides(), south.corps, {0, 0});
    // Across the field, on cell edges, and far off it both ways.
    const MapPoint at[] = {{0, 0},         {100000, 0},    {-300000, 50000}, {400000, -400000}, {65536, -65536},
                           {2000000, 0},   {-2000000, -2000000}, {140000, 20000}, {-131072, 131071}, {30000, -200000}};
    std::vector<Formation*> brigades;
    for (size_t i = 0; i < std::size(at); ++i)
        brigades.push_back(addBrigade(sides(), i % 2 ? second : south.division, at[i], {infantry(), cavalry()}));
    makeUnits(sides());
    // A brigade that has lost every regiment's unit has an empty box: looked at from anywhere.
    for (Formation* r = brigades[3]->firstChild; r; r = r->nextSibling) r->battleUnit.reset();
    startUpdate();
    if (HasFatalFailure()) return;

    const MapPoint points[] = {{0, 0},       {120000, 10000}, {-250000, 60000},   {2100000, 5},
                               {-1900000, -2100000}, {65535, -65537}, {INT32_MAX, INT32_MIN}, {400000, -260000}};
    for (MapPoint p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(query(p), expected(p));
    }
    // One bound to the regiment by a target is looked at however far it stands, in its place.
    const uint32_t far = brigadeUnit(brigades[5]).gridIndex();
    ASSERT_NE(far, ContactGrid::NoIndex);
    EXPECT_EQ(query({0, 0}, {far, far}), expected({0, 0}, {brigades[5]}));

    // A regiment that marches far widens its brigade's box, and the grid finds it there.
    RegimentUnit& runner = regimentUnit(brigades[0]->firstChild);
    runner.position = {-700000, 700000};
    brigadeUnit(brigades[0]).widenBox(runner.position);
    const std::vector<Formation*> there = query({-690000, 690000});
    EXPECT_EQ(there, expected({-690000, 690000}));
    EXPECT_NE(std::find(there.begin(), there.end(), brigades[0]), there.end());
}

TEST_F(ContactGridTest, ACommandIsAskedOnceAQueryWhetherItsBrigadesAreReached) {
    Command south = addCommand(sides(), 2, {0, 0});
    Formation* second = addDivision(sides(), south.corps, {0, 0});
    Formation* a = addBrigade(sides(), south.division, {0, 0}, {infantry()});
    Formation* b = addBrigade(sides(), second, {0, 0}, {infantry()});
    Formation* c = addBrigade(sides(), second, {0, 0}, {infantry()});
    makeUnits(sides());
    startUpdate();
    if (HasFatalFailure()) return;
    ContactGrid& grid = battle->scanAid.grid;
    for (int round = 0; round < 2; ++round) {
        int asked = 0;
        grid.begin(2, 0, 0, Reach);
        std::vector<Formation*> reached;
        for (uint32_t i : grid.found())
            if (grid.reached(i, [&](const Formation& f) {
                    ++asked;
                    return &f != second;
                }))
                reached.push_back(grid.brigade(i));
        EXPECT_EQ(reached, std::vector<Formation*>({a}));
        // The army, the corps and both divisions, each once.
        EXPECT_EQ(asked, 4);
    }
    (void)b;
    (void)c;
}

// The scan passes over a brigade beyond its regiments' reach and blocks as the brigade bounds
// them: every regiment lies inside the bounds, also after its block has grown in the update,
// and a box of an earlier update bounds nothing.
TEST_F(ContactGridTest, ABrigadesBoundsHoldEveryRegimentsReachAndBlockThroughTheUpdate) {
    Command south = addCommand(sides(), 2, {0, 0});
    Formation* brigade = addBrigade(sides(), south.division, {0, 0}, {infantry(300), artillery(100, 1), cavalry(280, 2)});
    makeUnits(sides());
    startUpdate();
    if (HasFatalFailure()) return;
    BrigadeUnit& b = brigadeUnit(brigade);
    auto longestExtent = [](const RegimentUnit& r) {
        int32_t frontage, depth;
        r.footprint(frontage, depth);
        return std::max(frontage / 2, depth / 2) + std::min(frontage / 2, depth / 2) / 2;
    };
    auto expectInside = [&] {
        for (Formation* f = brigade->firstChild; f; f = f->nextSibling) {
            RegimentUnit& r = regimentUnit(f);
            EXPECT_GE(b.reachBound(), contactRecord(r).reach);
            EXPECT_GE(b.extentBound(), longestExtent(r));
        }
    };
    expectInside();
    // The infantry's block widens far beyond the others' as men join it.
    RegimentUnit& infantryUnit = regimentUnit(brigade->firstChild);
    const int32_t before = b.extentBound();
    static_cast<Regiment&>(*brigade->firstChild).menPresent = 5000;
    infantryUnit.layoutFigures(true);
    EXPECT_GT(longestExtent(infantryUnit), before);
    expectInside();
    ++battle->scanAid.cycle;
    EXPECT_EQ(b.reachBound(), 0);
    EXPECT_EQ(b.extentBound(), 0);
}

} // namespace
