// The battle screen headless with one player: the first frame, the controls driven by an input
// script through runBattleLoop, saving and leaving, nightfall, the pause under another screen,
// and the players' agreement to end the battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/files/saved_battles.h"
#include "battle/view/battle_camera.h"
#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "shell/program/game_exceptions.h"
#include "tests/battle/screens/battle_screen_fixture.h"
#include "tests/shell/link/machine_turns.h"

using namespace battle_screen_test;

namespace {

// What the screen showed at each pass of the loop.
struct PassLook {
    uint16_t yaw = 0;
    int zoom = 0;
    int32_t focusX = 0, focusZ = 0;
    uint8_t speed = 0;
    int32_t rate = 0;
    uint8_t pickMode = 0;
    std::string status;
};

struct Watcher : IdleTask {
    bool run() override {
        BattleGame* b = currentBattle;
        if (!b || !b->screen || !b->clockWidget) return false;
        PassLook l;
        const BattleCamera& c = b->scene->camera;
        l.yaw = c.yaw;
        l.zoom = c.zoom;
        l.focusX = c.focusX;
        l.focusZ = c.focusZ;
        l.speed = b->clockWidget->speed;
        l.rate = b->clock.rate;
        l.pickMode = b->pickMode;
        l.status = b->screen->text ? b->screen->text : "";
        looks.push_back(l);
        return false;
    }
    std::vector<PassLook> looks;
};

class BattleScreenOnePlayer : public BattleScreenTest {
protected:
    void TearDown() override {
        if (watcher) {
            idleTaskList.remove(watcher);
            delete watcher;
        }
        BattleScreenTest::TearDown();
    }
    Watcher& watch() {
        watcher = new Watcher;
        idleTaskList.add(watcher);
        return *watcher;
    }
    static int countIn(int x0, int y0, int w, int h, uint8_t colour) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += pixel(x, y) == colour;
        return n;
    }
    static LinkMessage resultMessage(int32_t value, bool fromPeer, uint16_t length = ScreenResultSize) {
        LinkMessage m;
        m.type = ScreenResult;
        m.fromPeer = fromPeer;
        m.length = length;
        uint8_t* bytes = encodeScreenResult(value);
        std::memcpy(m.payload, bytes, ScreenResultSize);
        delete[] bytes;
        return m;
    }

    Watcher* watcher = nullptr;
};

TEST_F(BattleScreenOnePlayer, TheFirstFrameShowsEveryPartAndAHintInTheStatusLine) {
    BattleGame& battle = openDuel();
    BattleScreen screen(battle);
    EXPECT_EQ(battle.screen, &screen);
    ASSERT_NE(battle.viewPanel, nullptr);
    ASSERT_NE(battle.cameraPanel, nullptr);
    ASSERT_NE(battle.clockWidget, nullptr);
    ASSERT_NE(battle.statusPanel, nullptr);
    rebuildView(battle);
    screen.step();
    EXPECT_EQ(battle.scene->camera.zoom, 4);
    // The status line: framed, filled, empty.
    EXPECT_EQ(pixel(0, 0), 31);
    EXPECT_EQ(pixel(516, 20), 80);
    EXPECT_EQ(countIn(1, 1, 515, 19, 29), 515 * 19);
    // The view holds the field, not the picture behind it.
    EXPECT_EQ(countIn(BattleViewX, BattleViewY, BattleViewWidth, BattleViewHeight, ScreenPictureInk), 0);
    // The lower bar: exit, the clock's face, options (sprite 11), save (sprite 7).
    EXPECT_EQ(pixel(64, 425), panels_test::ExitInk);
    EXPECT_EQ(pixel(129 + 3, 372 + 3), panels_test::FaceInk);
    EXPECT_EQ(pixel(258 + 64, 372 + 53), gamesprite::Options);
    EXPECT_EQ(pixel(387 + 64, 372 + 53), gamesprite::SaveGame);
    // The camera panel: turning left (18) and the lit mark of step 4 (24).
    EXPECT_EQ(pixel(524 + 18, 428 + 12), CameraInk);
    EXPECT_EQ(pixel(524 + 101, 428 + 8), CameraInk + 24 - 18);
    // The scroll bars' frames lie around the view.
    EXPECT_NE(pixel(8, 200), ScreenPictureInk);
    EXPECT_NE(pixel(510, 200), ScreenPictureInk);

    panels_test::PanelsTest::script("move 190 420\n");
    screen.step();
    EXPECT_STREQ(screen.text, "Battle clock");
    EXPECT_GT(countIn(1, 1, 516, 20, 240), 0);
}

TEST_F(BattleScreenOnePlayer, TheLoopRunsTheControlsSavesAndLeavesWithConsent) {
    BattleGame& battle = openDuel();
    ScriptedPrompts prompts;
    prompts.fileChoices.push_back("field.sav");
    Watcher& w = watch();
    std::string s = "wait 300\n"
                    "move 190 420\n"
                    "wait 100\n"
                    "click 530 435\n"   // turn left
                    "wait 100\n"
                    "key Up\n"          // a cell ahead
                    "wait 100\n"
                    "click 604 450\n"   // step 3: waits for the ground
                    "wait 100\n"
                    "click 259 197\n"   // there
                    "wait 100\n"
                    "text \"-\"\n"      // a step farther, anywhere
                    "wait 100\n";
    for (int i = 0; i < 9; ++i) s += "click 190 420\nwait 40\n";
    s += "wait 100\n";
    for (int i = 0; i < 12; ++i) s += "click 190 420 right\nwait 40\n";
    s += "wait 100\n"
         "click 450 420\n"   // save
         "wait 300\n"
         "click 60 420\n"    // leave: the box asks
         "wait 300\n"
         "key Enter\n";
    ASSERT_TRUE(platform::loadInputScript(s));
    EXPECT_EQ(runBattleLoop(&battle, 1), BattleLeft);

    auto any = [&w](auto pred) { return std::any_of(w.looks.begin(), w.looks.end(), pred); };
    ASSERT_FALSE(w.looks.empty());
    EXPECT_EQ(w.looks.front().zoom, 4);
    EXPECT_EQ(w.looks.front().rate, 15);  // whatever pace the options ask for
    EXPECT_TRUE(any([](const PassLook& l) { return l.status == "Battle clock"; }));
    EXPECT_TRUE(any([](const PassLook& l) { return l.yaw == 0xC000; }));
    // Up moved the focus ahead, by whole cells, before any zoom.
    EXPECT_TRUE(any([&w](const PassLook& l) {
        return l.yaw == 0xC000 && l.zoom == 4 && (l.focusX != w.looks.front().focusX || l.focusZ != w.looks.front().focusZ);
    }));
    EXPECT_TRUE(any([](const PassLook& l) { return l.pickMode == 1 && l.zoom == 4; }));
    EXPECT_TRUE(any([](const PassLook& l) { return l.pickMode == 0 && l.zoom == 3; }));
    // The clock clamps at both ends, the rate following the speed.
    EXPECT_TRUE(any([](const PassLook& l) { return l.speed == 10 && l.rate == 240; }));
    EXPECT_TRUE(any([](const PassLook& l) { return l.speed == 0 && l.rate == 1; }));
    EXPECT_EQ(w.looks.back().zoom, 4);
    EXPECT_EQ(w.looks.back().speed, 0);
    // Saved under the chosen name; the screen left nothing behind in the battle.
    EXPECT_TRUE(std::filesystem::exists("field.sav"));
    EXPECT_EQ(battle.screen, nullptr);
    EXPECT_EQ(battle.viewPanel, nullptr);
    EXPECT_EQ(battle.cameraPanel, nullptr);
    EXPECT_EQ(battle.clockWidget, nullptr);
    EXPECT_EQ(battle.statusPanel, nullptr);
}

TEST_F(BattleScreenOnePlayer, EveryWayOutLeavesTheBattleWithoutItsScreen) {
    // Without its view the screen is never built.
    {
        BattleGame bare(nullptr);
        EXPECT_THROW(runBattleLoop(&bare, 1), Error);
        EXPECT_EQ(bare.screen, nullptr);
    }
    // Esc and yes abandon the game from the middle of the loop.
    BattleGame& battle = openDuel();
    ASSERT_TRUE(platform::loadInputScript("wait 200\nkey Esc\nwait 200\nkey Enter\n"));
    EXPECT_THROW(runBattleLoop(&battle, 1), AbandonGame);
    EXPECT_EQ(battle.screen, nullptr);
    EXPECT_EQ(battle.viewPanel, nullptr);
    EXPECT_EQ(battle.cameraPanel, nullptr);
    EXPECT_EQ(battle.clockWidget, nullptr);
    EXPECT_EQ(battle.statusPanel, nullptr);
}

TEST_F(BattleScreenOnePlayer, ABattleAtOrPastNightfallEndsAtTheFirstPoll) {
    for (uint32_t t : {Nightfall, Nightfall + 6000}) {
        SCOPED_TRACE(t);
        writeDuelScenario("gamedata/late.btl", t);
        BattleGame& battle = openDuel("gamedata/late.btl");
        Watcher& w = watch();
        EXPECT_EQ(runBattleLoop(&battle, 1), BattleNightfall);
        EXPECT_EQ(w.looks.size(), 1u);
        idleTaskList.remove(watcher);
        delete watcher;
        watcher = nullptr;
    }
}

TEST_F(BattleScreenOnePlayer, WhilePausedTheBattleStandsAndMakesNoTimeUpAfter) {
    BattleGame& battle = openDuel();
    BattleScreen screen(battle);
    rebuildView(battle);
    screen.loop().start();
    for (int i = 0; i < 5; ++i) screen.step();
    screen.pause = 1;
    const uint64_t hash = battleHash(battle);
    const GameTime clock = battle.clock;
    for (int i = 0; i < 20; ++i) {
        platform::advanceVirtualTime(250000);
        screen.step();
    }
    EXPECT_EQ(battleHash(battle), hash);
    EXPECT_EQ(battle.clock, clock);
    // Five seconds stood; the first pass after them steps one pass's worth only.
    screen.pause = 0;
    screen.step();
    const uint32_t stepped = battle.clock.timeOfDay - clock.timeOfDay;
    EXPECT_LT(stepped, 100u);
    EXPECT_FALSE(screen.closing());
}

TEST_F(BattleScreenOnePlayer, OnlyLeavingAndResolvingEndTheBattleAndThePeerIsAskedWhich) {
    ScriptedPrompts prompts;
    const struct {
        int32_t value;
        bool fromPeer;
        uint16_t length;
        int answer;           // the player's button when asked
        const char* asked;    // the question, or null for none
        int32_t closesWith;   // 0: stays open
    } cases[] = {
        {BattleLeft, false, ScreenResultSize, 0, nullptr, BattleLeft},
        {BattleResolveRest, false, ScreenResultSize, 0, nullptr, BattleResolveRest},
        {BattleResolveRest, true, ScreenResultSize, 0, "The other player wishes to resolve the rest.", BattleResolveRest},
        {BattleLeft, true, ScreenResultSize, 0, "The other player wishes to leave.", BattleLeft},
        {BattleLeft, true, ScreenResultSize, 1, "The other player wishes to leave.", 0},
        // Nothing else ends a battle, from either end, and nobody is asked or waits.
        {0, false, ScreenResultSize, 0, nullptr, 0},
        {1, true, ScreenResultSize, 0, nullptr, 0},
        {3, true, ScreenResultSize, 0, nullptr, 0},
        {-1, false, ScreenResultSize, 0, nullptr, 0},
        {BattleResolveRest, true, ScreenResultSize + 1, 0, nullptr, 0},
    };
    BattleGame& battle = openDuel();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.fromPeer ? " from the peer" : " sent here") << " length " << c.length);
        BattleScreen screen(battle);
        prompts.asked.clear();
        prompts.answers = {c.answer};
        LinkMessage m = resultMessage(c.value, c.fromPeer, c.length);
        screen.onMessage(&m);
        EXPECT_EQ(screen.closing(), c.closesWith != 0);
        if (c.closesWith) {
            EXPECT_EQ(screen.result, c.closesWith);
        }
        if (c.asked) {
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_EQ(prompts.asked[0], c.asked);
        } else {
            EXPECT_TRUE(prompts.asked.empty());
        }
    }
}

} // namespace

namespace {

// The campaign's order of battle without pointers: the tree in walk order, commanders, orders,
// places and positions; men and qualities aside. Armies' destinations are left out: the planner's
// top command carries its battle order there until the outcome's orders replace it.
std::string orderOfBattle(const SideList& sides) {
    std::string s;
    for (const Formation* f : army_test::everyFormation(sides)) {
        s += std::to_string(f->level) + ":" + std::to_string(f->childCount) + ":" + std::to_string(f->siblingIndex()) +
             ":" + std::to_string(f->flags) + ":" + f->commanderName() + ":" + std::to_string(f->currentOrder.type) +
             ":" + std::to_string(f->position.x) + "," + std::to_string(f->position.y) + ":" +
             std::to_string(f->place != nullptr) + ";";
        if (f->level != LevelArmy)
            s += std::to_string(f->destinationOrder.type) + "@" + std::to_string(f->destinationOrder.point.x) + "," +
                 std::to_string(f->destinationOrder.point.y) + ";";
    }
    return s;
}

// The duel, and on the computer's side an independent division of a second corps, which the
// planner lends to its top command for the battle.
void writeLendingScenario(const char* path) {
    using namespace battle_test;
    BattleGame made(nullptr);
    BattleGame* was = currentBattle;
    currentBattle = &made;
    made.clock.day = 900;
    made.clock.timeOfDay = Morning + 3600 * 100;
    made.clock.toDate(made.date);
    levelGround(*made.terrain);
    SideList& sides = *made.sides;
    Command north = addCommand(sides, 1, {-40000, 0});
    addBrigade(sides, north.division, {-40000, 0}, {infantry(600), infantry(500)});
    Command south = addCommand(sides, 2, {40000, 5000});
    addBrigade(sides, south.division, {40000, 5000}, {infantry(550), infantry(450)});
    Formation* corps2 = army_test::addChild(south.army, {40000, 30000});
    Formation* lone = addDivision(sides, corps2, {40000, 30000});
    addDivision(sides, corps2, {40000, 40000});
    addBrigade(sides, lone, {40000, 30000}, {infantry(400)});
    lone->setIndependent(true);
    makeUnits(sides);
    lone->createBattleUnits();
    for (Formation* b = lone->firstChild; b; b = b->nextSibling) static_cast<BrigadeUnit*>(unitOf(b))->placeRegiments();
    ChunkWriter writer(path, BattleScenarioFile, "Lent", 1, 4);
    writeBattleChunks(writer, made);
    writer.close();
    currentBattle = was;
}

// Watches each pass for the lent division away from its corps, and destroys it at a given pass.
struct LentWatch : IdleTask {
    bool run() override {
        if (!lone) return false;
        if (lone->parent != corps) sawLent = true;
        if (++passes == destroyAt) lone->deleteBattleUnits();
        return false;
    }
    Formation* lone = nullptr;
    Formation* corps = nullptr;
    int passes = 0;
    int destroyAt = -1;
    bool sawLent = false;
};

} // namespace

TEST_F(BattleScreenOnePlayer, TheCampaignsOrderOfBattleComesBackAsItWasFound) {
    writeLendingScenario("gamedata/lent.btl");
    for (int destroyAt : {-1, 5}) {
        SCOPED_TRACE(destroyAt);
        BattleGame& battle = openDuel("gamedata/lent.btl");
        const std::string before = orderOfBattle(*battle.sides);
        Formation* corps = battle_test::pathOf(*battle.sides, 2, {1, 2});
        ASSERT_NE(corps, nullptr);
        LentWatch watch;
        watch.corps = corps;
        watch.lone = corps->firstChild;
        watch.destroyAt = destroyAt;
        ScriptedPrompts prompts;
        prompts.fileChoices.push_back("lent.sav");
        ASSERT_TRUE(platform::loadInputScript("wait 300\nclick 450 420\nwait 300\nclick 60 420\nwait 300\nkey Enter\n"));
        idleTaskList.add(&watch);
        EXPECT_EQ(runBattleLoop(&battle, 0), BattleLeft);
        idleTaskList.remove(&watch);
        EXPECT_TRUE(watch.sawLent) << "the planner lent the division";
        if (destroyAt > 0) {
            EXPECT_GE(watch.passes, destroyAt);
            EXPECT_EQ(watch.lone->battleUnit, nullptr);
        }
        EXPECT_EQ(orderOfBattle(*battle.sides), before);

        // The file saved while it was lent holds the campaign's tree, and so does a load of it;
        // fought on from there, the planner lends again and gives back again.
        {
            SavedBattleLoad load;
            ChunkReader reader("lent.sav", AnyChunkFile);
            load.read(reader, reader.fileType());
            ASSERT_NE(load.battle(), nullptr);
            EXPECT_EQ(orderOfBattle(*load.battle()->sides), before);
            Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
            load.battle()->openView(arena);
            LentWatch again;
            again.corps = battle_test::pathOf(*load.battle()->sides, 2, {1, 2});
            ASSERT_NE(again.corps, nullptr);
            again.lone = again.corps->firstChild;
            ASSERT_TRUE(platform::loadInputScript("wait 300\nclick 60 420\nwait 300\nkey Enter\n"));
            idleTaskList.add(&again);
            EXPECT_EQ(runBattleLoop(load.battle(), 1), BattleLeft);
            idleTaskList.remove(&again);
            // A division destroyed before the save has no unit to lend.
            EXPECT_EQ(again.sawLent, destroyAt < 0);
            EXPECT_EQ(orderOfBattle(*load.battle()->sides), before);
        }
        open.reset();
    }
}
