// The battle units in the view: which sprite each figure takes, how many entries a unit puts
// into the draw list, the far marks and the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "battle/units/casualty_markers.h"
#include "battle/units/unit_marker.h"
#include "tests/battle/units/display_fixture.h"
#include "tools/kit/sources/sprite_list.h"

using namespace battle_test;
using namespace display_test;

namespace {

// The game's own list of "art\\battle", from which the kit paints each sprite as its words say:
// every sprite the view picks for a direction and a step of its animation shows that
// direction, that frame and that zoom step, in every pose of figures, guns, teams and smoke.
TEST(UnitSprites, TheListPaintsWhatTheViewPicks) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/battle.txt", error);
    ASSERT_EQ(error, "");
    std::map<int, std::string> purpose;
    for (const kit::ListedSprite& s : list) purpose[s.number] = s.purpose;
    // The number after the last "word " of a purpose, -1 without one.
    const auto after = [](const std::string& text, const char* word) {
        const size_t at = text.rfind(std::string(word) + " ");
        if (at == std::string::npos) return -1;
        return std::atoi(text.c_str() + at + std::string(word).size() + 1);
    };
    const auto expectShows = [&](int n, int zoom, int direction, int frame, const std::string& what) {
        SCOPED_TRACE(what + " zoom " + std::to_string(zoom) + " direction " + std::to_string(direction) + ": sprite " +
                     std::to_string(n));
        ASSERT_TRUE(purpose.count(n));
        const std::string& p = purpose[n];
        EXPECT_EQ(p.find("never selected"), std::string::npos) << p;
        EXPECT_EQ(after(p, "zoom"), zoom) << p;
        EXPECT_EQ(after(p, "direction"), direction) << p;
        EXPECT_EQ(std::max(0, after(p, "frame")), frame) << p;
    };
    const struct {
        FigurePose pose;
        int zooms, frames;
    } figures[] = {{FigurePose::MountedHalted, 2, 1}, {FigurePose::MountedCharging, 2, 10}, {FigurePose::MountedMarching, 2, 10},
                   {FigurePose::Aiming, 3, 1},        {FigurePose::Loading, 3, 2},          {FigurePose::Standing, 3, 1},
                   {FigurePose::Charging, 3, 6},      {FigurePose::Marching, 3, 6},        {FigurePose::MountedFar, 3, 10}};
    for (int a = 0; a < 8; ++a)
        for (int step = 0; step < 15; ++step) {
            for (const auto& f : figures)
                for (uint8_t side = 1; side <= 2; ++side)
                    for (int zoom = f.pose == FigurePose::MountedFar ? 2 : 0; zoom < f.zooms; ++zoom)
                        expectShows(figureSprite(f.pose, side, zoom, a, uint8_t(step)), zoom, a, step % f.frames, "figure");
            for (int zoom = 0; zoom < 3; ++zoom) {
                for (int gunClass = 0; gunClass < 3; ++gunClass) {
                    expectShows(gunSprite(true, gunClass, zoom, a, uint8_t(step)), zoom, a, step % 2, "gun and limber");
                    expectShows(gunSprite(false, gunClass, zoom, a, uint8_t(step)), zoom, a, 0, "gun");
                }
                expectShows(horseTeamSprite(zoom, a), zoom, a, 0, "team");
            }
            for (int zoom = 0; zoom < 2; ++zoom) {
                if (step < 6) expectShows(smokeSprite(false, zoom, a, step), zoom, a, step, "regiment smoke");
                expectShows(smokeSprite(true, zoom, a, step), zoom, a, step, "battery smoke");
            }
        }
}

TEST(UnitSprites, EveryPoseSideZoomAndDirectionTakesItsRunsSpriteForThatDirection) {
    using namespace battlesprite;
    const struct {
        FigurePose pose;
        int union_, confederate, zooms, frames;
    } poses[] = {
        {FigurePose::MountedFar, Horses, Horses, 3, 10},
        {FigurePose::MountedHalted, MountedHaltedUnion, MountedHaltedConfederate, 2, 1},
        {FigurePose::MountedCharging, MountedAttackingUnion, MountedAttackingConfederate, 2, 10},
        {FigurePose::MountedMarching, MountedUnion, MountedConfederate, 2, 10},
        {FigurePose::Aiming, AimingUnion, AimingConfederate, 3, 1},
        {FigurePose::Loading, LoadingUnion, LoadingConfederate, 3, 2},
        {FigurePose::Standing, StandingUnion, StandingConfederate, 3, 1},
        {FigurePose::Charging, AttackingUnion, AttackingConfederate, 3, 6},
        {FigurePose::Marching, MarchingUnion, MarchingConfederate, 3, 6},
    };
    for (const auto& p : poses)
        for (uint8_t side = 1; side <= 2; ++side)
            for (int zoom = p.pose == FigurePose::MountedFar ? 2 : 0; zoom < p.zooms; ++zoom)
                for (int a = 0; a < 8; ++a)
                    for (int step = 0; step < 12; ++step) {
                        const int n = figureSprite(p.pose, side, zoom, a, uint8_t(step));
                        int z = -1;
                        EXPECT_EQ(catalogueDirection(n, &z), a) << int(p.pose) << " side " << int(side) << " zoom " << zoom;
                        EXPECT_EQ(z, zoom);
                        const int base = side == 1 ? p.union_ : p.confederate;
                        EXPECT_GE(n, base);
                        EXPECT_LT(n, base + (p.pose == FigurePose::MountedFar ? 3 : p.zooms) * 8 * p.frames);
                        EXPECT_EQ(n - figureSprite(p.pose, side, zoom, a, 0), step % p.frames);
                    }
    // Rows of the tables by hand.
    EXPECT_EQ(figureSprite(FigurePose::Standing, 1, 0, 0, 0), 1163);
    EXPECT_EQ(figureSprite(FigurePose::Standing, 2, 0, 0, 0), 1139);
    EXPECT_EQ(figureSprite(FigurePose::Marching, 1, 0, 0, 7), 563 + 4 * 6 + 1);
    EXPECT_EQ(figureSprite(FigurePose::Loading, 2, 1, 3, 3), 467 + 16 + 7 * 2 + 1);
    EXPECT_EQ(figureSprite(FigurePose::MountedHalted, 1, 1, 0, 0), 1843 + 8 + 6);
    EXPECT_EQ(figureSprite(FigurePose::MountedFar, 2, 2, 6, 12), 1187 + 160 + 0 + 2);
    EXPECT_EQ(commanderSprite(2, 0, 2, 3), 2099 + 4 * 10 + 3);
    EXPECT_EQ(commanderSprite(1, 2, 2, 3), 1187 + 160 + 4 * 10);
    // Poses without a zoom, and smoke.
    EXPECT_EQ(poseFrame(Pose::MountedHalted, 2, 0), NoFrame);
    EXPECT_EQ(poseFrame(Pose::HorseTeam, 2, 0), NoFrame);
    EXPECT_EQ(poseFrame(Pose::Standing, 3, 0), NoFrame);
    EXPECT_EQ(smokeSprite(false, 2, 0, 0), -1);
    EXPECT_EQ(smokeSprite(true, 2, 5, 0), -1);
    EXPECT_EQ(smokeSprite(false, 0, 3, 5), 2643 + 5);
    EXPECT_EQ(smokeSprite(true, 1, 3, 14), 2403 + 8 * 15 + 14);
    // Direction 3 of the zoom-1 gun and limber is its own, like every other.
    EXPECT_EQ(poseFrame(Pose::GunAndLimber, 1, 3), 16 + 5 * 2);
    for (int a = 0; a < 8; ++a) EXPECT_EQ(catalogueDirection(GunAndLimber + poseFrame(Pose::GunAndLimber, 1, a) + 1), a);
}

TEST(UnitSprites, FlagsByLevelSideAndSelection) {
    for (uint8_t level = 1; level <= 4; ++level)
        for (uint8_t side = 1; side <= 2; ++side)
            for (bool selected : {false, true})
                EXPECT_EQ(flagSprite(level, side, selected), (level - 1) * 4 + (side == 1 ? 2 : 0) + (selected ? 1 : 0));
}

TEST(UnitSprites, TheDirectionFollowsHeadingAndCamera) {
    // At yaw 0 the camera looks north: a march north walks away, south comes toward it.
    EXPECT_EQ(figureDirection(0xC000, 0), 0);
    EXPECT_EQ(figureDirection(0x4000, 0), 4);
    EXPECT_EQ(figureDirection(0x0000, 0), 2);
    EXPECT_EQ(figureDirection(0x8000, 0), 6);
    EXPECT_EQ(figureDirection(0x0000, 0x4000), 0);  // looking east
    for (uint32_t h = 0; h < 0x10000; h += 0x700)
        for (uint32_t yaw = 0; yaw < 0x10000; yaw += 0x1100) {
            const int a = figureDirection(uint16_t(h), uint16_t(yaw));
            EXPECT_EQ(figureDirection(uint16_t(h), uint16_t(yaw + 0x4000)), (a + 6) & 7);
            EXPECT_EQ(figureDirection(uint16_t(h + 0x4000), uint16_t(yaw)), (a + 2) & 7);
        }
}

TEST(UnitMarkerPaint, MarksByArmAndSizeStayInsideTheirWindow) {
    OwnedViewport image{Point(40, 20)};
    Viewport window(image.image, Box{10, 4, 20, 12});
    const struct {
        uint8_t arm, size, side;
        std::vector<uint8_t> column;  // from the top of the mark down
    } cases[] = {
        {0, 2, 1, {UnitMarker::HeadColour, 63}},
        {0, 4, 2, {UnitMarker::HeadColour, UnitMarker::FaceColour, 245, 245}},
        {1, 4, 1, {63, UnitMarker::HorseColour, UnitMarker::HorseColour, UnitMarker::HorseColour}},
        {1, 2, 2, {245, UnitMarker::HorseColour}},
    };
    for (const auto& k : cases) {
        image.clear(0);
        UnitMarker m;
        m.arm = k.arm;
        m.size = k.size;
        m.side = k.side;
        m.paint(window, 5, 8);
        for (int i = 0; i < k.size; ++i) EXPECT_EQ(image.image->row(4 + 8 - k.size + i)[15], k.column[size_t(i)]) << int(k.arm);
        int painted = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) painted += image.image->row(y)[x] != 0;
        EXPECT_EQ(painted, k.size);
    }
    // A gun: a square with the side's pixel in its middle.
    image.clear(0);
    UnitMarker gun;
    gun.arm = 2;
    gun.size = 4;
    gun.side = 2;
    gun.paint(window, 3, 6);
    EXPECT_EQ(image.image->row(4 + 2)[13], UnitMarker::GunColour);
    EXPECT_EQ(image.image->row(4 + 4)[15], 245);
    EXPECT_EQ(image.image->row(4 + 5)[16], UnitMarker::GunColour);
    // Marks beyond the window's edges (the near corners of a flat field fall at -29 and 515 on
    // the view) leave the image around it alone.
    image.clear(0);
    for (uint8_t arm = 0; arm < 3; ++arm)
        for (Point p : {Point(-29, 6), Point(-1, 6), Point(20, 6), Point(25, 30), Point(2, 1), Point(19, 13)}) {
            UnitMarker m;
            m.arm = arm;
            m.size = 4;
            m.paint(window, p.x, p.y);
        }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 10 || x >= 30 || y < 4 || y >= 16) {
                ASSERT_EQ(image.image->row(y)[x], 0) << x << "," << y;
            }
}

class UnitDisplayTest : public DisplayTest {
protected:
    // One regiment of a side's brigade standing at a world point, heading and facing one way.
    RegimentUnit& regimentAt(uint8_t side, RegimentSpec spec, int32_t x, int32_t z, uint16_t heading) {
        Command c = addCommand(sides(), side, {x * 64, z * 64});
        Formation* b = addBrigade(sides(), c.division, {x * 64, z * 64}, {spec});
        c.army->createBattleUnits();
        RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
        r.position = {x * 64, z * 64};
        r.heading = r.facing = heading;
        r.layoutFigures(true);
        r.combat &= uint8_t(~CombatMoving);
        return r;
    }
    size_t liveEntries(const FormationUnit& u) const {
        return size_t(std::count_if(u.drawEntries.begin(), u.drawEntries.end(), [](const DrawEntry* e) { return e; }));
    }
    bool inViewList(const FormationUnit& u) const {
        for (const FormationUnit* v = battle->viewList; v; v = v->nextInView)
            if (v == &u) return true;
        return false;
    }
};

TEST_F(UnitDisplayTest, ARegimentOf120MenInLineDrawsTwoFiguresBothInTheFrontRank) {
    RegimentUnit& r = regimentAt(1, infantry(120), 0, 0, 0x4000);
    ASSERT_EQ(r.files, 2);
    ASSERT_EQ(r.ranks, 2);
    look(0, 0);
    const auto figures = entriesOf(static_cast<TroopUnit&>(r).figureItem);
    ASSERT_EQ(figures.size(), 2u);
    // Side by side in the rank nearest the camera, the width of a file apart.
    EXPECT_EQ(figures[0]->point.y, figures[1]->point.y);
    EXPECT_EQ(figures[0]->point.z, figures[1]->point.z);
    ViewPoint centre{0, 20 * 4, 0};
    camera().project(centre);
    EXPECT_LT(figures[0]->point.z, centre.z);
    EXPECT_NEAR(std::abs(figures[0]->point.x - figures[1]->point.x), 12, 1);
}

TEST_F(UnitDisplayTest, FigureAndGunCountsFollowTheMenPresent) {
    const struct {
        RegimentSpec spec;
        size_t figures;
    } cases[] = {{infantry(49), 0}, {infantry(500), 10}, {infantry(999), 19}, {cavalry(300), 10}, {cavalry(27), 0}};
    for (const auto& k : cases) {
        RegimentUnit& r = regimentAt(1, k.spec, 0, 0, 0x4000);
        look(1, 0);
        EXPECT_EQ(entriesOf(static_cast<TroopUnit&>(r).figureItem).size(), k.figures) << r.regiment().menPresent;
        sides().deleteBattleUnits();
    }
}

TEST_F(UnitDisplayTest, BatteriesPutThreeSevenOrEightEntriesAGunAndOneMarkFromAfar) {
    const struct {
        bool limbered, firing;
        int zoom;
        size_t entries;
    } cases[] = {{true, false, 0, 9},  {true, true, 1, 9},   {false, false, 0, 21}, {false, true, 0, 24},
                 {false, true, 2, 21}, {false, false, 3, 3}, {true, false, 4, 3}};
    for (const auto& k : cases) {
        RegimentUnit& r = regimentAt(2, artillery(120), 0, 0, 0);
        if (k.limbered) r.combat |= CombatMounted;
        r.fired = k.firing ? 1 : 0;
        camera().setZoomAt(k.zoom, 0, 0);
        rebuildView(*battle);
        r.draw(nullptr);
        EXPECT_EQ(liveEntries(r), k.entries) << k.limbered << k.firing << " zoom " << k.zoom;
        EXPECT_EQ(r.fired, 0);
        EXPECT_TRUE(inViewList(r));
        sides().deleteBattleUnits();
        EXPECT_EQ(battle->viewList, nullptr);
    }
}

TEST_F(UnitDisplayTest, FromAfarEveryFigureIsAMarkOfItsSidesColour) {
    RegimentUnit& r = regimentAt(2, infantry(500), 0, 0, 0x4000);
    for (int zoom : {3, 4}) {
        camera().setZoomAt(zoom, 0, 0);
        rebuildView(*battle);
        r.draw(nullptr);
        EXPECT_EQ(entriesOf(r.marker).size(), 10u);
        EXPECT_EQ(r.marker.size, zoom == 4 ? 2 : 4);
        EXPECT_EQ(r.marker.side, 2);
        EXPECT_EQ(static_cast<TroopUnit&>(r).figureItem.sprite, nullptr);
    }
    // Painted, each mark ends in the side's colour at the figure's foot.
    screen.clear(viewtest::Hole);
    battle->scene->drawList.paintAll(screen);
    int sidePixels = 0;
    for (int y = 0; y < BattleViewHeight; ++y)
        for (int x = 0; x < BattleViewWidth; ++x) {
            const uint8_t c = pixel(x, y);
            sidePixels += c == UnitMarker::Side2Colour;
            ASSERT_TRUE(c == viewtest::Hole || c == UnitMarker::Side2Colour || c == UnitMarker::HeadColour) << int(c);
        }
    EXPECT_GT(sidePixels, 0);
    for (const DrawEntry* e : entriesOf(r.marker)) EXPECT_NE(pixel(e->point.x, e->point.y - 1), viewtest::Hole);
}

TEST_F(UnitDisplayTest, SmokeRisesOnlyOverTheFiringFrontRankAndRunsItsSixFrames) {
    RegimentUnit& r = regimentAt(1, infantry(500), 0, 0, 0x4000);
    r.engagement = EngagementFiring;
    ASSERT_GT(r.ranks, 1);
    look(0, 0);
    EXPECT_TRUE(entriesOf(r.smokeItem).empty());
    r.fired = 1;
    frame();
    const auto smoke = entriesOf(r.smokeItem);
    const auto figures = entriesOf(static_cast<TroopUnit&>(r).figureItem);
    ASSERT_EQ(smoke.size(), size_t(r.files));
    const int32_t front = std::min_element(figures.begin(), figures.end(), [](auto a, auto b) { return a->point.z < b->point.z; })[0]->point.z;
    std::multiset<int32_t> frontX, smokeX;
    const Sprite& f = *static_cast<TroopUnit&>(r).figureItem.sprite;
    const Sprite& s = *r.smokeItem.sprite;
    for (const DrawEntry* e : figures)
        if (e->point.z == front) frontX.insert(e->point.x + f.hotSpotX);
    for (const DrawEntry* e : smoke) smokeX.insert(e->point.x + s.hotSpotX);
    EXPECT_EQ(frontX, smokeX);
    EXPECT_EQ(r.fired, 0);
    // The puff runs its frames and stops; aiming while it does.
    for (int n = 1; n < 6; ++n) {
        frame();
        EXPECT_EQ(entriesOf(r.smokeItem).size(), size_t(r.files)) << n;
    }
    frame();
    EXPECT_TRUE(entriesOf(r.smokeItem).empty());
    EXPECT_EQ(r.smokeFrame, 0);
}

TEST_F(UnitDisplayTest, AUnitLeavingTheCameraLeavesTheViewListAndHoldsNoSprites) {
    RegimentUnit& r = regimentAt(1, infantry(500), 0, 0, 0x4000);
    Formation* brigade = r.formation.parent;
    look(0, 0);
    ASSERT_TRUE(inViewList(r));
    ASSERT_TRUE(inViewList(unit(brigade)));
    r.fired = 1;
    r.position = {6000 * 64, 6000 * 64};
    frame();
    EXPECT_FALSE(inViewList(r));
    EXPECT_TRUE(r.drawEntries.empty());
    EXPECT_EQ(static_cast<TroopUnit&>(r).figureItem.sprite, nullptr);
    EXPECT_EQ(r.smokeItem.sprite, nullptr);
    EXPECT_EQ(r.fired, 0);
    // The sprites were given back: nobody holds a figure sprite.
    for (int n = battlesprite::LoadingUnion; n < battlesprite::Horses; ++n) ASSERT_LE(battle->sprites->useCount(n), 0) << n;
}

TEST_F(UnitDisplayTest, TheSelectedFormationsFlagTakesTheNextSprite) {
    RegimentUnit& r = regimentAt(1, infantry(500), 0, 0, 0x4000);
    r.position = {200 * 64, 0};
    CommandUnit& brigade = static_cast<CommandUnit&>(unit(r.formation.parent));
    look(0, 0);
    const auto flags = [&] {
        int plain = 0, selected = 0;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) {
                plain += pixel(x, y) == FlagColour;
                selected += pixel(x, y) == SelectedFlagColour;
            }
        return std::pair(plain, selected);
    };
    const auto before = flags();
    EXPECT_GT(before.first, 0);
    EXPECT_EQ(before.second, 0);
    battle->selection = &brigade.formation;
    frame();
    const auto after = flags();
    EXPECT_GT(after.second, 0);
    EXPECT_EQ(after.first + after.second, before.first);
    EXPECT_NE(brigade.flagItem.sprite, nullptr);
}

TEST_F(UnitDisplayTest, CasualtyMarkersDrawFromTheSharedGeneratorAndOffTheGridAreNotKept) {
    const struct {
        RegimentSpec spec;
        int markers;
    } cases[] = {{infantry(500), 1}, {cavalry(300), 2}, {artillery(120), 3}};
    for (const auto& k : cases) {
        RegimentUnit& r = regimentAt(1, k.spec, 100, 100, 0);
        battle->effectObjects->clear();
        const Random before = gameOptions->random1;
        spawnCasualtyMarkers(r);
        // x, z and the facing for every marker of the set.
        EXPECT_EQ(drawsBetween(before, gameOptions->random1), 3 * k.markers);
        int kept = 0;
        SceneryIterator it(*battle->effectObjects);
        while (it.next()) ++kept;
        EXPECT_EQ(kept, k.markers);
        // Beyond the field's edge the set is drawn all the same, and nothing is kept.
        r.position = {8000 * 64, 0};
        const Random again = gameOptions->random1;
        spawnCasualtyMarkers(r);
        EXPECT_EQ(drawsBetween(again, gameOptions->random1), 3 * k.markers);
        kept = 0;
        SceneryIterator after(*battle->effectObjects);
        while (after.next()) ++kept;
        EXPECT_EQ(kept, k.markers);
        sides().deleteBattleUnits();
    }
    // The markers in the camera's window are drawn in the frame.
    look(0, 0, 100, 100);
    int casualties = 0;
    for (int y = 0; y < BattleViewHeight; ++y)
        for (int x = 0; x < BattleViewWidth; ++x) casualties += pixel(x, y) == CasualtyColour;
    EXPECT_GT(casualties, 0);
}

} // namespace
