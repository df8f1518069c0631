// The battle's view: the light of the hour, what each zoom draws, the selection the pointer
// leaves, and pictures of regiments read by machine through the fixture's coloured sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "battle/game/battle_loop.h"
#include "battle/units/unit_marker.h"
#include "framework/core/digest.h"
#include "framework/core/error.h"
#include "framework/core/random.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/battle/units/display_fixture.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/scenario/army_display.h"

using namespace battle_test;
using namespace display_test;

namespace {

constexpr uint32_t Hour = 360000;

TEST(Daylight, ByTheHour) {
    const struct {
        uint32_t time;
        int ambient, contrast;
    } cases[] = {
        {0, 0xCCC, 0x1000},                  // midnight
        {4 * Hour, 3823, 0x1000},            // before dawn the ambient rises
        {5 * Hour + 15 * 6000, 0x1000, 16371},  // nearly the full contrast
        {12 * Hour, 0x1000, 0x3FFF},
        {20 * Hour, 3823, 0x1000},           // nightfall
        {23 * Hour + 30 * 6000, 0xCCC, 0x1000},  // past 23:18 the angle still fits
        {24 * Hour - 1, 0xCCC, 0x1000},
    };
    for (const auto& k : cases) {
        BattleLight light;
        setDaylight(light, k.time);
        EXPECT_EQ(light.ambient, k.ambient) << k.time;
        EXPECT_EQ(light.contrast, k.contrast) << k.time;
    }
    BattleLight noon, midnight, late;
    setDaylight(noon, 12 * Hour);
    setDaylight(midnight, 0);
    setDaylight(late, 23 * Hour + 50 * 6000);
    EXPECT_EQ(noon.a, 0x3000 - 10240);
    EXPECT_EQ(noon.b, 0);
    EXPECT_EQ(midnight.a, 0x3000 + 10240);
    EXPECT_EQ(midnight.b, 0x8000);
    // Just before midnight the sun is just short of where midnight puts it.
    EXPECT_GT(late.b, 0x7000);
    EXPECT_LT(late.b, 0x8000);
}

class BattleViewTest : public DisplayTest {
protected:
    // A brigade of one regiment a side's command: the regiment at a world point, its commands
    // out of sight of the nearest view of it.
    RegimentUnit& regimentAt(uint8_t side, RegimentSpec spec, int32_t x, int32_t z, uint16_t heading) {
        Command c = addCommand(sides(), side, {x * 64, (z - 3000) * 64});
        Formation* b = addBrigade(sides(), c.division, {x * 64, (z - 3000) * 64}, {spec});
        c.army->createBattleUnits();
        RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
        r.position = {x * 64, z * 64};
        r.heading = r.facing = heading;
        r.layoutFigures(true);
        r.combat &= uint8_t(~CombatMoving);
        return r;
    }
    bool drawnThisFrame(const Formation* f) const {
        for (const PickRecord& p : battle->pickList)
            if (p.formation == f) return true;
        return false;
    }
    // Figure pixels of the picture by colour.
    std::map<uint8_t, int> figurePixels() const {
        std::map<uint8_t, int> seen;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (isFigure(pixel(x, y))) ++seen[pixel(x, y)];
        return seen;
    }
};

TEST_F(BattleViewTest, RegimentsAreLeftOutOnlyFromTheFarthestZoom) {
    RegimentUnit& r = regimentAt(1, infantry(500), 0, 0, 0);
    Formation* brigade = r.formation.parent;
    unit(brigade).position = {0, 100 * 64};
    for (int zoom = 0; zoom <= 4; ++zoom) {
        look(zoom, 0);
        EXPECT_EQ(drawnThisFrame(&r.formation), zoom < 4) << zoom;
        EXPECT_TRUE(drawnThisFrame(brigade)) << zoom;
        EXPECT_EQ(!r.drawEntries.empty(), zoom < 4);
    }
}

TEST_F(BattleViewTest, ASelectionIsDroppedOnceThePointerLeftTheViewUnlessAPickOrTheMenuHoldsIt) {
    RegimentUnit& r = regimentAt(1, infantry(500), 0, 0, 0);
    look(0, 0);
    const struct {
        uint8_t pointer, pick, menu;
        bool kept;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 1, 0, true}, {0, 0, 1, true}};
    for (const auto& k : cases) {
        battle->selection = &r.formation;
        battle->pointerInView = k.pointer;
        battle->pickMode = k.pick;
        battle->orderMenuOpen = k.menu;
        view->draw();
        EXPECT_EQ(battle->selection != nullptr, k.kept);
        EXPECT_EQ(battle->pointerInView, 0);
    }
}

TEST_F(BattleViewTest, TheLightChangesOnlyWhenTheViewIsRebuilt) {
    regimentAt(1, infantry(500), 0, 0, 0);
    battle->clock.timeOfDay = 12 * Hour;
    look(1, 0x2000);
    const BattleLight noon = battle->scene->light;
    // The background as it shows: the ramps' entries in their colours.
    const auto shown = [&] {
        std::vector<uint8_t> rgb;
        const Image& b = *battle->scene->background.image;
        for (int i = 0; i < BattleViewWidth * BattleViewHeight; ++i) {
            const uint8_t c = b.pixels[i];
            const TrueColour t = viewtest::isTerrain(c) ? battle->scene->textures.colours()[size_t(c - 112)] : TrueColour{c, c, c};
            rgb.insert(rgb.end(), {t.red, t.green, t.blue});
        }
        return rgb;
    };
    const std::vector<uint8_t> background = shown();
    battle->clock.timeOfDay = 19 * Hour + 50 * 6000;
    for (int n = 0; n < 3; ++n) frame();
    EXPECT_EQ(battle->scene->light.ambient, noon.ambient);
    EXPECT_EQ(battle->scene->light.contrast, noon.contrast);
    EXPECT_EQ(shown(), background);
    rebuildView(*battle);
    EXPECT_LT(battle->scene->light.contrast, noon.contrast);
    EXPECT_NE(shown(), background);
}

TEST_F(BattleViewTest, FiguresShowTheDirectionTheyMarchSeenFromTheCamera) {
    RegimentUnit& r = regimentAt(1, infantry(300), 0, 0, 0);
    const struct {
        uint16_t heading, yaw;
        int direction;
    } cases[] = {
        {0xC000, 0, 0},       // north, walking away
        {0x4000, 0, 4},       // south, toward the viewer
        {0x0000, 0, 2},       // east, facing right
        {0x8000, 0, 6},       // west, facing left
        {0x0000, 0x4000, 0},  // east seen looking east: a quarter turn moves it by two
        {0x4000, 0x4000, 2},
        {0x2000, 0, 3},
        {0xE000, 0x8000, 5},
    };
    for (const auto& k : cases) {
        r.heading = r.facing = k.heading;
        look(0, k.yaw);
        const auto seen = figurePixels();
        ASSERT_EQ(seen.size(), 1u) << std::hex << k.heading << " " << k.yaw;
        EXPECT_EQ(directionOf(seen.begin()->first), k.direction) << std::hex << k.heading << " " << k.yaw;
        EXPECT_EQ(sideOf(seen.begin()->first), 1);
    }
}

TEST_F(BattleViewTest, NearFiguresCoverThoseBehindAndNoSpritePixelIsATerrainShade) {
    // Side 1 stands south of side 2, nearer the camera looking north; both face south, their
    // blocks two ranks deep and close enough for their sprites to overlap.
    RegimentUnit& near = regimentAt(1, infantry(400), 0, 30, 0x4000);
    RegimentUnit& far = regimentAt(2, infantry(400), 0, -30, 0x4000);
    ASSERT_EQ(near.ranks, 2);
    for (uint16_t yaw : {uint16_t(0), uint16_t(0x8000)}) {
        RegimentUnit& front = yaw == 0 ? near : far;
        RegimentUnit& back = yaw == 0 ? far : near;
        const auto alone = [&](RegimentUnit& shown, RegimentUnit& hidden) {
            hidden.flags |= UnitDestroyed;
            look(0, yaw);
            hidden.flags &= uint8_t(~UnitDestroyed);
            std::vector<bool> covered(size_t(BattleViewWidth) * BattleViewHeight);
            for (int y = 0; y < BattleViewHeight; ++y)
                for (int x = 0; x < BattleViewWidth; ++x) covered[size_t(y * BattleViewWidth + x)] = isFigure(pixel(x, y));
            return covered;
        };
        const auto a = alone(front, back), b = alone(back, front);
        look(0, yaw);
        int overlap = 0;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (a[size_t(y * BattleViewWidth + x)] && b[size_t(y * BattleViewWidth + x)]) {
                    ++overlap;
                    EXPECT_EQ(sideOf(pixel(x, y)), front.side()) << x << "," << y;
                }
        EXPECT_GT(overlap, 20) << yaw;
        // Whatever the sprites drew over the background keeps off the terrain's ramps.
        const Image& ground = *battle->scene->background.image;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (pixel(x, y) != ground.row(y)[x]) {
                    ASSERT_FALSE(viewtest::isTerrain(pixel(x, y))) << x << "," << y;
                }
    }
}

TEST_F(BattleViewTest, ALibraryShortOfTheBattlesSpritesIsRefusedAtTheStart) {
    ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", viewtest::battleSprites()));
    BattleGame other(nullptr);
    try {
        other.openView(arena);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.message()).find("holds 18 sprites; a battle needs 2834"), std::string::npos) << e.message();
    }
    EXPECT_EQ(other.scene, nullptr);
    EXPECT_EQ(other.sprites, nullptr);
}

// Drawing reads the battle and writes only the view's own state: a battle watched from a
// camera that keeps moving plays exactly as one nobody watches.
TEST_F(BattleViewTest, HoursPlayedWatchedOrUnwatchedLeavesTheSameBattleAtEveryStep) {
    LinkTestEnvironment env;  // its own directory: the libraries again
    std::filesystem::create_directories("art");
    ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", unitLibrary()));
    ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", viewtest::textures()));
    // An hour, and the next two, when the lines have closed and fire.
    constexpr uint32_t Hours = 3;
    int smoky = 0;
    // The low-memory build's view: one byte a pixel of depth, in an arena of just that.
    Arena smallArena(BattleViewWidth * BattleViewHeight);
    const auto play = [&](bool watched, uint8_t depthBytes = 2) {
        view.reset();
        currentBattle = nullptr;
        battle.reset();
        options.seedGenerators(1863);
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        battle->clock.rate = 120;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        buildDivisions(sides());
        if (watched) {
            battleDepthBytes = depthBytes;
            battle->openView(depthBytes == 1 ? smallArena : arena);
            battleDepthBytes = 2;
            EXPECT_EQ(battle->scene->depthElementBytes(), depthBytes);
            view = std::make_unique<BattleView>(*battle, *screen.image, Point(0, 0));
        }
        std::vector<uint64_t> hashes;
        ScriptedCommander commander(divisionsScript(), true);
        HeadlessBattle headless(*battle);
        for (int pass = 0; !headless.loop().closing() && battle->clock.timeOfDay < Morning + Hours * Hour; ++pass) {
            commander.sendDue(*battle, headless.loop());
            tickTimer->waitTicks(8);
            headless.pass();
            if (watched) {
                if (pass % 25 == 0) {
                    // Now on a regiment, now anywhere.
                    int32_t x = (pass * 37) % 9000 - 4500, z = (pass * 53) % 6000 - 3000;
                    const auto all = army_test::everyFormation(sides());
                    if (pass % 50 == 0)
                        if (const RegimentUnit* r = regimentUnitOf(all[size_t(pass / 50) % all.size()])) {
                            x = r->position.x >> 6;
                            z = r->position.y >> 6;
                        }
                    camera().setZoomAt(pass / 25 % 5, x, z);
                    camera().yaw = uint16_t(pass * 0x0900);
                    rebuildView(*battle);
                }
                battle->pointerInView = uint8_t(pass & 1);
                view->draw();
                for (Formation* f : army_test::everyFormation(sides()))
                    if (RegimentUnit* r = regimentUnitOf(f)) smoky += r->smokeItem.sprite != nullptr;
            }
            hashes.push_back(battleHash(*battle));
        }
        return hashes;
    };
    const std::vector<uint64_t> unwatched = play(false);
    const std::vector<uint64_t> watched = play(true);
    ASSERT_GT(unwatched.size(), 100u);
    ASSERT_EQ(watched.size(), unwatched.size());
    for (size_t i = 0; i < watched.size(); ++i) ASSERT_EQ(watched[i], unwatched[i]) << "pass " << i;
    EXPECT_GT(smoky, 0);  // the view saw the regiments fire
    const std::vector<uint64_t> watchedLow = play(true, 1);
    ASSERT_EQ(watchedLow.size(), unwatched.size());
    for (size_t i = 0; i < watchedLow.size(); ++i) ASSERT_EQ(watchedLow[i], unwatched[i]) << "low memory, pass " << i;
    view.reset();
    currentBattle = nullptr;
    battle.reset();
}

// A volley shows: the smoke of a regiment that fired between two frames is on the next frame,
// and stays on those drawn over the next part of a second, however many are drawn.
TEST_F(BattleViewTest, AVolleysSmokeIsOnTheFramesAfterIt) {
    LinkTestEnvironment env;  // a tick timer; its own directory: the libraries again
    std::filesystem::create_directories("art");
    ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", unitLibrary()));
    ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", viewtest::textures()));
    RegimentUnit& a = regimentAt(1, infantry(500), 0, 0, 0x4000);
    RegimentUnit& b = regimentAt(2, infantry(500), 0, 150, 0xC000);
    a.setTarget(&b.formation);
    a.engagement = EngagementFiring;
    look(0, 0, 0, 75);
    const auto smokeOnScreen = [&] {
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (pixel(x, y) == SmokeColour) return true;
        return false;
    };
    HeadlessBattle headless(*battle);
    // Passes until the regiment fires, and two more before the next frame.
    bool fired = false;
    for (int pass = 0; pass < 3000 && !fired; ++pass) {
        tickTimer->waitTicks(1);
        headless.pass();
        fired = a.fired & 1;
    }
    ASSERT_TRUE(fired) << "no volley";
    for (int more = 0; more < 2; ++more) {
        tickTimer->waitTicks(1);
        headless.pass();
    }
    frame();
    EXPECT_TRUE(smokeOnScreen()) << "the frame after the volley";
    // A frame a tick, passes between, for a quarter of a second: smoke on every one.
    const uint32_t from = gameTickNow();
    while (gameTickNow() - from < TicksPerSecond / 4) {
        tickTimer->waitTicks(1);
        headless.pass();
        frame();
        frame();
        ASSERT_TRUE(smokeOnScreen()) << gameTickNow() - from << " ticks after";
    }
}

// With the data tree's own art: a volley's smoke as a player sees it at zoom 1. In every
// frame it is one bank at least as wide as the front rank and at least as high as a man,
// and where the rank stands across the view (facing the camera or turned away) it lies over
// every column of it.
class VolleySmokeTest : public BattleViewTest {
protected:
    VolleySmokeTest() { builtArt = true; }

    struct Span {
        int left = BattleViewWidth, right = -1, top = BattleViewHeight, bottom = -1;
        void take(int x, int y) {
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };
};

TEST_F(VolleySmokeTest, AtZoomOneEachFrameOfAVolleyIsABankAlongTheFrontRankTallerThanTheMen) {
    for (uint16_t men : {uint16_t(300), uint16_t(1000)}) {
        RegimentUnit& r = regimentAt(1, infantry(men), men == 300 ? -400 : 400, 0, 0);
        TroopUnit& troop = static_cast<TroopUnit&>(r);
        r.engagement = EngagementFiring;
        for (int turn = 0; turn < 8; ++turn) {
            r.heading = r.facing = uint16_t(turn * 0x2000);
            const int direction = figureDirection(r.heading, 0);
            SCOPED_TRACE(std::to_string(men) + " men, direction " + std::to_string(direction));
            // Aiming without smoke, then each frame of the volley's smoke over the same picture.
            r.fired = 0, r.smokeFrame = 0, r.reload = 255;
            look(1, 0, r.position.x >> 6, 0);
            ASSERT_TRUE(troop.figureItem.sprite);
            const std::vector<uint8_t> still(screen.image->pixels, screen.image->pixels + BattleViewWidth * BattleViewHeight);
            const Sprite& figure = *troop.figureItem.sprite;
            Span rank;
            const int front = std::min<int>(r.files, int(r.regiment().menPresent / 50));
            ASSERT_GE(front, 2);
            for (int i = 0; i < front; ++i) {
                const ViewPoint p = r.drawEntries[size_t(i)]->point;
                rank.take(p.x, p.y);
                rank.take(p.x + figure.width - 1, p.y + figure.height - 1);
            }
            for (int f = 0; f < 6; ++f) {
                r.reload = 255;
                if (f == 0)
                    r.fired = 1;
                else
                    r.smokeFrame = uint8_t(f);
                frame();
                ASSERT_TRUE(r.smokeItem.sprite) << "frame " << f;
                Span smoke;
                std::vector<bool> column(BattleViewWidth);
                for (int y = 0; y < BattleViewHeight; ++y)
                    for (int x = 0; x < BattleViewWidth; ++x)
                        if (pixel(x, y) != still[size_t(y * BattleViewWidth + x)]) smoke.take(x, y), column[size_t(x)] = true;
                EXPECT_GE(smoke.width(), rank.width()) << "frame " << f;
                EXPECT_GE(smoke.height(), figure.height) << "frame " << f;
                int gaps = 0, bare = 0;
                for (int x = smoke.left; x <= smoke.right; ++x) gaps += !column[size_t(x)];
                for (int x = rank.left; x <= rank.right; ++x) bare += !column[size_t(x)];
                EXPECT_EQ(gaps, 0) << "frame " << f;
                if (direction % 4 == 0) {
                    EXPECT_EQ(bare, 0) << "frame " << f;
                }
            }
            r.fired = 0, r.smokeFrame = 0;
        }
    }
}

} // namespace

namespace {

// Units take their entries out of the draw list and put them back at every frame: a battle
// watched for long from one place must not grow the list's buckets without end.
TEST_F(BattleViewTest, FramesWithoutARebuildKeepTheDrawListsBucketsBounded) {
    kit::battle::placeFacingCorps(*battle);
    look(2, 0);
    const uint32_t entries = battle->scene->drawList.size();
    ASSERT_GT(entries, 1000u);
    uint32_t most = 0;
    for (int n = 0; n < 200; ++n) {
        frame();
        most = std::max(most, battle->scene->drawList.bucketCount());
    }
    EXPECT_EQ(battle->scene->drawList.size(), entries);
    EXPECT_LE(most, entries / 4 + 64);
}

} // namespace

namespace {

// Rebuilt frames must not change by a pixel when the view is made faster: digests of the
// picture and the depth buffer over woods, water, hills, farms and two armies, at every zoom
// and at yaws on and between the quarters.
TEST_F(BattleViewTest, RebuiltFramesKeepTheirPixels) {
    // Scenery sprites as blocks of their type's colour, halving per zoom like the painted ones.
    std::vector<kit::SpriteSource> library = unitLibrary();
    auto block = [](int w, int h, uint8_t colour) {
        kit::SpriteSource b = viewtest::filled(std::max(w, 1), std::max(h, 1), [colour](int x, int y) {
            return (x + y) % 5 == 0 ? uint8_t(0) : colour;  // keyed holes
        });
        b.hotSpotX = int16_t(b.width / 2);
        b.hotSpotY = int16_t(b.height - 1);
        return b;
    };
    for (int n = 33; n < 63; ++n) library[size_t(n)] = block(36 >> ((n - 33) % 5), 46 >> ((n - 33) % 5), uint8_t(20 + (n - 33) / 5));
    for (int n = 63; n < 415; ++n)
        library[size_t(n)] = block(90 >> ((n - 63) % 40 / 8), 60 >> ((n - 63) % 40 / 8), uint8_t(30 + (n - 63) % 8));
    for (int n = 415; n < 419; ++n) library[size_t(n)] = block(24 >> (n - 415), 12 >> (n - 415), 40);
    view.reset();
    currentBattle = nullptr;
    battle.reset();
    ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", library));
    battle = std::make_unique<BattleGame>(nullptr);
    currentBattle = battle.get();
    battle->clock.day = 900;
    battle->clock.timeOfDay = 16 * Hour;
    battle->date.month = 9;
    Random random(1864);
    const uint8_t codes[9] = {6, 0, 2, 7, 6, 3, 9, 8, 2};
    battle->terrain->generate(codes, random, *battle->fieldObjects);
    kit::battle::placeFacingCorps(*battle);
    battle->openView(arena);
    view = std::make_unique<BattleView>(*battle, *screen.image, Point(0, 0));

    const uint64_t expected[5][4] = {
        {0xe91fb45cfe0a7a1cull, 0x568cc3d87da172f9ull, 0x96c51c008951c3a1ull, 0xaef81d84782433a2ull},
        {0xaaabc02836e03cb8ull, 0x779e200db0854d3cull, 0x79c70b9c4880889dull, 0x5d4698f12dce29ceull},
        {0x250952960f4744caull, 0x37ee5c42bb457e39ull, 0xce653b0083f1d456ull, 0x617ec4b775f3adbcull},
        {0xbac440358f70fd56ull, 0x4833a9bba64a8be6ull, 0xa2c9877a605bb826ull, 0x47bd858c8f229c58ull},
        {0x3a9ffab5e43bb238ull, 0x16d1220c9686de77ull, 0x39e6b5f50a2cb199ull, 0xbaf0289d80804235ull},
    };
    const uint16_t yaws[4] = {0x0000, 0x2400, 0x8000, 0xD100};
    const auto regiments = army_test::everyFormation(sides());
    int figures = 0, scenery = 0, ground = 0;
    for (int zoom = 0; zoom < 5; ++zoom)
        for (int k = 0; k < 4; ++k) {
            for (Formation* f : regiments)
                if (RegimentUnit* r = regimentUnitOf(f); r && r->engagement == EngagementFiring) r->fired = 1;
            look(zoom, yaws[k], 300 * k - 400, 500 - 200 * zoom);
            frame();  // a second frame over the same rebuild
            Digest d;
            d.bytes(screen.image->pixels, size_t(BattleViewWidth) * BattleViewHeight);
            const FullDepthBuffer& depth = dynamic_cast<BattleScene&>(*battle->scene).depthBuffer;
            d.bytes(depth.depths, depth.bytes());
            EXPECT_EQ(d.value, expected[zoom][k]) << "zoom " << zoom << " yaw " << yaws[k] << std::hex << " 0x" << d.value;
            for (int y = 0; y < BattleViewHeight; ++y)
                for (int x = 0; x < BattleViewWidth; ++x) {
                    const uint8_t c = pixel(x, y);
                    figures += isFigure(c);
                    scenery += c >= 20 && c <= 40;
                    ground += c >= 112 && c < 240;
                }
        }
    // The digests are of pictures with something in them.
    EXPECT_GT(figures, 20000);
    EXPECT_GT(scenery, 100000);
    EXPECT_GT(ground, 20 * 50000);
    view.reset();
    currentBattle = nullptr;
    battle.reset();
}

} // namespace
