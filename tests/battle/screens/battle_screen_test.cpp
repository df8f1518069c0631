// The battle screen headless with one player: the first frame, the controls driven by an input
// script through runBattleLoop, saving and leaving, nightfall, the pause under another screen,
// and the players' agreement to end the battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/ai/battle_planner.h"
#include "battle/files/saved_battles.h"
#include "battle/screens/battle_side_panel.h"
#include "battle/units/formation_unit.h"
#include "battle/view/battle_camera.h"
#include "campaign/army/side_list.h"
#include "campaign/screens/organisation/org_screen.h"
#include "data/art/game.h"
#include "data/art/mice.h"
#include "framework/files/byte_order.h"
#include "platform/machine.h"
#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "shell/program/game_exceptions.h"
#include "tests/battle/battle_builders.h"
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
            watcher = nullptr;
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

// Frames whose pictures are spared (as the loop spares those nobody sees) change nothing: the
// pictures painted between them, and every pass's pick records, are those of a battle whose
// every frame was painted, the guns' smoke and the marching figures with them.
TEST_F(BattleScreenOnePlayer, FramesWithoutPicturesLeaveTheOthersAsIfEveryOneWasPainted) {
    using Pick = std::tuple<int16_t, int16_t, uint8_t, uint8_t>;
    std::vector<std::vector<uint8_t>> pictures[2];
    std::vector<std::vector<Pick>> picks[2];
    int smoking = 0;
    for (int spared = 0; spared < 2; ++spared) {
        SCOPED_TRACE(spared);
        options_->seedGenerators(1861);
        tickTimer->waitTicks(1);
        BattleGame& battle = openDuel();
        {
            // The screen goes before its battle.
            BattleScreen screen(battle);
            battle.scene->camera.setZoomAt(1, 0, 0);
            rebuildView(battle);
            screen.loop().start();
            static_cast<BattleClockWidget*>(battle.clockWidget)->speed = BattleClockTopSpeed;
            // Both brigades attack.
            for (Formation* f : army_test::everyFormation(*battle.sides))
                if (f->level == LevelBrigade && unitOf(f))
                    unitOf(f)->setOrder(BattleOrder(OrderAttack, {f->side() == 1 ? 40000 : -40000, 2500}));
            BattleView& view = *battle.viewPanel->view;
            for (int pass = 0; pass < 1500; ++pass) {
                const bool painted = pass % 9 == 0;
                view.markForRedraw();
                view.nextPictureSeen(!spared || painted);
                screen.step();
                std::vector<Pick> p;
                for (const PickRecord& r : battle.pickList) {
                    p.push_back({r.x, r.y, r.formation->level, r.formation->side()});
                    if (const RegimentUnit* u = regimentUnitOf(r.formation); u && u->smokeFrame) ++smoking;
                }
                picks[spared].push_back(p);
                if (!painted) continue;
                // Row by row: a pixel at a time costs more than the pass in this unoptimised file.
                std::vector<uint8_t> area;
                for (int y = BattleViewY; y < BattleViewY + BattleViewHeight; ++y) {
                    const uint8_t* row = &screenImage().pixels[y * 640];
                    area.insert(area.end(), row + BattleViewX, row + BattleViewX + BattleViewWidth);
                }
                pictures[spared].push_back(area);
            }
        }
        open.reset();
    }
    ASSERT_EQ(pictures[1].size(), pictures[0].size());
    EXPECT_NE(pictures[0].front(), pictures[0].back()) << "the battle moved";
    for (size_t i = 0; i < pictures[0].size(); ++i) ASSERT_TRUE(pictures[1][i] == pictures[0][i]) << "picture " << i;
    ASSERT_EQ(picks[1].size(), picks[0].size());
    for (size_t i = 0; i < picks[0].size(); ++i) ASSERT_TRUE(picks[1][i] == picks[0][i]) << "pass " << i;
    EXPECT_GT(smoking, 0) << "the guns fired";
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


uint8_t screenPixel(int x, int y) { return graphicsSystem.screen->image->image->pixels[y * 640 + x]; }

// What the player saw at each pass of the loop, with the side panel and the orders sent.
struct HandLook {
    bool inOrgScreen = false;
    Formation* selection = nullptr;
    uint8_t menuOpen = 0;
    int chosen = -1;
    uint8_t panelCorner = 0;     // the side panel's top left pixel
    std::vector<uint8_t> marks;  // per order button: its pixels at (1, 1) and (3, 3)
    MapPoint brigadeAt{};
    int orderType = -1;
    Point brigadeDrawn{-1, -1};
    uint64_t hash = 0;
    GameTime clock{};
    int zoom = 0;
    int32_t focusX = 0, focusZ = 0;
};

struct HandWatcher : IdleTask {
    explicit HandWatcher(Formation* brigade) : brigade(brigade) {}
    bool run() override {
        BattleGame* b = currentBattle;
        if (!b || !b->screen) return false;
        HandLook l;
        l.inOrgScreen = currentOrgScreen != nullptr;
        l.selection = b->selection;
        l.menuOpen = b->orderMenuOpen;
        l.chosen = b->chosenOrder;
        l.panelCorner = screenPixel(BattleSidePanelBox.x + 1, BattleSidePanelBox.y + 1);
        for (const OrderMenuSlot& slot : orderMenuSlots) {
            l.marks.push_back(screenPixel(518 + slot.rect.x + 1, slot.rect.y + 1));
            l.marks.push_back(screenPixel(518 + slot.rect.x + 3, slot.rect.y + 3));
        }
        if (FormationUnit* u = unitOf(brigade)) {
            l.brigadeAt = u->position;
            l.orderType = u->order.type;
        }
        for (const PickRecord& r : b->pickList)
            if (r.formation == brigade) l.brigadeDrawn = Point(r.x, r.y);
        l.hash = battleHash(*b);
        l.clock = b->clock;
        l.zoom = b->scene->camera.zoom;
        l.focusX = b->scene->camera.focusX;
        l.focusZ = b->scene->camera.focusZ;
        looks.push_back(l);
        // Own messages not yet applied: each order once.
        Link* link = gameOptions ? gameOptions->link : nullptr;
        for (int32_t i = 0; link && i < link->echo.count(); ++i) {
            auto* m = static_cast<LinkMessage*>(link->echo.at(i));
            if (m->type == 20 && std::find(seen.begin(), seen.end(), m) == seen.end()) {
                seen.push_back(m);
                orders.push_back(*m);
                orderGround.push_back(b->groundPoint);
                orderClock.push_back(b->clock);
                orderPass.push_back(looks.size() - 1);
            }
        }
        return false;
    }
    Formation* brigade;
    std::vector<HandLook> looks;
    std::vector<const LinkMessage*> seen;
    std::vector<LinkMessage> orders;
    std::vector<GroundPoint> orderGround;
    std::vector<GameTime> orderClock;
    std::vector<size_t> orderPass;
};

// Answers each opening of the organisation screen in turn, after it has stood open a while.
struct OrgAnswer : IdleTask {
    struct Answer {
        Formation* formation;
        int32_t result;
    };
    bool run() override {
        if (!currentOrgScreen || answered >= answers.size()) return false;
        if (!since) {
            since = platform::nowMicros();
            openedOn.push_back(currentOrgScreen->current);
        }
        if (platform::nowMicros() - since < standMicros) return false;
        const Answer& a = answers[answered++];
        if (a.formation) currentOrgScreen->setCurrent(a.formation);
        answeredAt.push_back(a.formation && unitOf(a.formation) ? unitOf(a.formation)->position : MapPoint{});
        currentOrgScreen->close(a.result);
        since = 0;
        return false;
    }
    std::vector<Answer> answers;
    uint64_t standMicros = 2000000;
    size_t answered = 0;
    uint64_t since = 0;
    std::vector<Formation*> openedOn;
    std::vector<MapPoint> answeredAt;
};

class BattleScreenHand : public BattleScreenOnePlayer {
protected:
    void TearDown() override {
        for (IdleTask* t : tasks) {
            idleTaskList.remove(t);
            delete t;
        }
        tasks.clear();
        BattleScreenOnePlayer::TearDown();
    }
    template <class T, class... A> T& task(A&&... a) {
        T* t = new T(std::forward<A>(a)...);
        idleTaskList.add(t);
        tasks.push_back(t);
        return *t;
    }
    // Where the formation is drawn in the first frame, in screen pixels.
    Point drawnAt(BattleGame& battle, Formation* f) {
        BattleScreen screen(battle);
        rebuildView(battle);
        screen.step();
        for (const PickRecord& r : battle.pickList)
            if (r.formation == f) return Point(BattleViewX + r.x, BattleViewY + r.y);
        ADD_FAILURE() << "not drawn";
        return Point(0, 0);
    }
    // Our brigade with its commanders stood apart behind it, a clear pick of its own.
    Formation* ownBrigade(BattleGame& battle) {
        Formation* brigade = battle_test::pathOf(*battle.sides, 1, {1, 1, 1, 1});
        if (!brigade || !unitOf(brigade)) return nullptr;
        for (Formation* f = brigade->parent; f && unitOf(f); f = f->parent) {
            FormationUnit* u = unitOf(f);
            u->placeAt(MapPoint{u->position.x - 70000 * (4 - f->level), u->position.y});
        }
        return brigade;
    }
    std::vector<IdleTask*> tasks;
};

std::string at(const char* command, Point p, const char* extra = "") {
    return std::string(command) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + extra + "\n";
}
Point slotCentre(const OrderMenuSlot& slot) {
    return Point(BattleSidePanelBox.x + slot.rect.x + slot.rect.w / 2, slot.rect.y + slot.rect.h / 2);
}
int64_t distance(MapPoint a, int32_t x, int32_t y) { return std::abs(int64_t(a.x) - x) + std::abs(int64_t(a.y) - y); }

TEST_F(BattleScreenHand, TheHoveredBrigadeShowsItsPanelAndAGroundClickMarchesItThere) {
    BattleGame& battle = openDuel();
    Formation* brigade = ownBrigade(battle);
    ASSERT_NE(brigade, nullptr);
    const Point b = drawnAt(battle, brigade);
    const int present = unitOf(brigade)->order.type;
    // Ground before the brigade, clear of any troops.
    const Point ground(b.x, b.y + 60);
    const Point confirm = slotCentre(orderConfirmSlot);
    HandWatcher& w = task<HandWatcher>(brigade);
    std::string faster;  // the clock at its fastest, for the march to show at this distance
    for (int i = 0; i < 9; ++i) faster += "click 190 420\nwait 40\n";
    const std::string s = "wait 300\n" + at("move", b) + "wait 200\n" + at("click", b) + "wait 200\n" +
                          at("click", confirm) + "wait 200\n" + at("click", b) + "wait 200\n" +
                          at("click", slotCentre(orderMenuSlots[0])) + "wait 200\n" + at("move", ground) +
                          "wait 100\n" + at("click", ground) + "wait 500\n" + faster + "wait 3000\nwait 3000\n"
                          "click 60 420\nwait 300\nkey Enter\n";
    ASSERT_TRUE(platform::loadInputScript(s));
    EXPECT_EQ(runBattleLoop(&battle, 1), BattleLeft);

    const std::vector<HandLook>& l = w.looks;
    auto first = [&l](size_t from, auto pred) {
        size_t i = from;
        while (i < l.size() && !pred(l[i])) ++i;
        return i;
    };
    // Hovered: its panel in the side panel, no menu.
    const size_t shown = first(0, [&](const HandLook& k) { return k.selection == brigade && k.panelCorner == gamesprite::InfoPanel; });
    ASSERT_LT(shown, l.size());
    EXPECT_EQ(l[shown].menuOpen, 0);
    EXPECT_EQ(l.front().panelCorner, panels_test::TileUsaInk + 1);  // the backdrop's second row
    // Clicked: the menu with its present order marked inside, the chosen outside.
    const size_t opened = first(shown, [](const HandLook& k) { return k.menuOpen; });
    const size_t closed = first(opened, [](const HandLook& k) { return !k.menuOpen; });
    ASSERT_LT(closed, l.size());
    const HandLook& menu = l[closed - 1];
    EXPECT_EQ(menu.chosen, present);
    for (int order = 0; order < 9; ++order) {
        SCOPED_TRACE(order);
        EXPECT_EQ(menu.marks[size_t(order * 2)] == 95, order == present);
        EXPECT_EQ(menu.marks[size_t(order * 2 + 1)] == 23, order == present);
    }
    // The confirm button with the type unchanged closed it without a message.
    const size_t reopened = first(closed, [](const HandLook& k) { return k.menuOpen; });
    ASSERT_LT(reopened, l.size());
    ASSERT_EQ(w.orders.size(), 1u);
    EXPECT_GT(w.orderPass[0], reopened);
    // March chosen, then the ground: one message 20 of 19 bytes.
    const LinkMessage& m = w.orders[0];
    EXPECT_EQ(m.length, 19);
    EXPECT_EQ(bytes::le32(m.payload), encodeUnitRef(*battle.sides, brigade));
    EXPECT_EQ(int8_t(m.payload[4]), 0);
    const int32_t tx = w.orderGround[0].x * 64, tz = w.orderGround[0].z * 64;
    EXPECT_EQ(int32_t(bytes::le32(m.payload + 5)), tx);
    EXPECT_EQ(int32_t(bytes::le32(m.payload + 9)), tz);
    EXPECT_EQ(bytes::le16(m.payload + 13), w.orderClock[0].day);
    EXPECT_EQ(bytes::le32(m.payload + 15), w.orderClock[0].timeOfDay);
    EXPECT_EQ(l[w.orderPass[0] + 1].menuOpen, 0);
    // Two later shots: the brigade on its way, drawn elsewhere each time.
    const size_t ordered = w.orderPass[0];
    const uint32_t t0 = l[ordered].clock.timeOfDay;
    const size_t shot1 = first(ordered, [&](const HandLook& k) { return k.clock.timeOfDay >= t0 + 6000 * 5; });
    const size_t shot2 = first(ordered, [&](const HandLook& k) { return k.clock.timeOfDay >= t0 + 6000 * 15; });
    ASSERT_LT(shot2, l.size());
    EXPECT_LT(distance(l[shot1].brigadeAt, tx, tz), distance(l[ordered].brigadeAt, tx, tz));
    EXPECT_LT(distance(l[shot2].brigadeAt, tx, tz), distance(l[shot1].brigadeAt, tx, tz));
    // On screen too: nearer the clicked ground in each shot.
    const int groundY = ground.y - BattleViewY;
    EXPECT_LT(std::abs(groundY - l[shot1].brigadeDrawn.y), std::abs(groundY - l[ordered].brigadeDrawn.y));
    EXPECT_LT(std::abs(groundY - l[shot2].brigadeDrawn.y), std::abs(groundY - l[shot1].brigadeDrawn.y));
}


TEST_F(BattleScreenHand, TheOrganisationScreenStopsTheBattleAndAnswersAFormationToCentreOn) {
    BattleGame& battle = openDuel();
    Formation* brigade = ownBrigade(battle);
    ASSERT_NE(brigade, nullptr);
    Formation* division = brigade->parent;
    Formation* regiment = brigade->firstChild;
    ASSERT_TRUE(unitOf(division) && regiment);
    const Point b = drawnAt(battle, brigade);
    const BattleCamera before = battle.scene->camera;
    HandWatcher& w = task<HandWatcher>(brigade);
    OrgAnswer& org = task<OrgAnswer>();
    // A regiment answers its own brigade, with the order request; then the division.
    org.answers = {{regiment, 1}, {division, 0}};
    const std::string s = "wait 300\n" + at("move", b) + "wait 200\n" + at("click", b, " right") +
                          "wait 3000\n"
                          "click 300 300 right\n"  // closes the order menu
                          "wait 300\n"
                          "click 578 344\n"        // the side panel's organisation button
                          "wait 3000\n"
                          "click 60 420\nwait 300\nkey Enter\n";
    ASSERT_TRUE(platform::loadInputScript(s));
    EXPECT_EQ(runBattleLoop(&battle, 1), BattleLeft);
    ASSERT_EQ(org.answered, 2u);
    EXPECT_EQ(org.openedOn[0], brigade);
    EXPECT_EQ(org.openedOn[1], battle.sides->find(1));

    const std::vector<HandLook>& l = w.looks;
    // Each opening: the battle stood (hash and clock) and made no time up after.
    std::vector<size_t> ends;
    for (size_t i = 1; i + 1 < l.size(); ++i) {
        if (!l[i].inOrgScreen || l[i - 1].inOrgScreen) continue;
        size_t j = i;
        size_t moved = 0;
        for (; j < l.size() && l[j].inOrgScreen; ++j) moved += l[j].hash != l[i].hash || !(l[j].clock == l[i].clock);
        EXPECT_EQ(moved, 0u);
        ASSERT_LT(j + 1, l.size());
        EXPECT_GT(j - i, 10u);  // it stood open for many passes
        EXPECT_LT(l[j + 1].clock.timeOfDay - l[i].clock.timeOfDay, 100u);
        ends.push_back(j);
    }
    ASSERT_EQ(ends.size(), 2u);
    // By a right click: the same brigade, the view kept, its order menu open.
    const HandLook& first = l[ends[0]];
    EXPECT_EQ(first.selection, brigade);
    EXPECT_EQ(first.menuOpen, 1);
    EXPECT_EQ(first.zoom, before.zoom);
    EXPECT_EQ(first.focusX, before.focusX);
    EXPECT_EQ(first.focusZ, before.focusZ);
    // From the side panel: the division shown and centred on at its nearest step.
    const HandLook& second = l[ends[1]];
    EXPECT_EQ(second.selection, division);
    EXPECT_EQ(second.menuOpen, 0);
    EXPECT_EQ(second.zoom, organisationZoomLimit[division->level]);
    EXPECT_EQ(second.focusX, org.answeredAt[1].x >> 6);
    EXPECT_EQ(second.focusZ, org.answeredAt[1].y >> 6);
    EXPECT_EQ(second.panelCorner, gamesprite::InfoPanel);
}

// Destroys the unit of the selection while its order menu is open.
struct DestroyUnderMenu : IdleTask {
    bool run() override {
        BattleGame* b = currentBattle;
        if (done || !b || !b->orderMenuOpen || !b->selection || !unitOf(b->selection)) return false;
        unitOf(b->selection)->flags |= UnitDestroyed;
        done = true;
        return false;
    }
    bool done = false;
};

TEST_F(BattleScreenHand, ABrigadeLostUnderItsOpenMenuTakesTheMenuAndOrdersNothing) {
    BattleGame& battle = openDuel();
    Formation* brigade = ownBrigade(battle);
    ASSERT_NE(brigade, nullptr);
    const Point b = drawnAt(battle, brigade);
    HandWatcher& w = task<HandWatcher>(brigade);
    DestroyUnderMenu& destroy = task<DestroyUnderMenu>();
    const std::string s = "wait 300\n" + at("move", b) + "wait 200\n" + at("click", b) + "wait 500\n" +
                          at("click", Point(b.x, b.y + 60)) + "wait 300\nclick 60 420\nwait 300\nkey Enter\n";
    ASSERT_TRUE(platform::loadInputScript(s));
    EXPECT_EQ(runBattleLoop(&battle, 1), BattleLeft);
    ASSERT_TRUE(destroy.done);
    EXPECT_EQ(brigade->battleUnit, nullptr);
    EXPECT_TRUE(w.orders.empty());
    ASSERT_FALSE(w.looks.empty());
    EXPECT_EQ(w.looks.back().selection, nullptr);
    EXPECT_EQ(w.looks.back().menuOpen, 0);
    EXPECT_EQ(w.looks.back().panelCorner, panels_test::TileUsaInk + 1);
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
    writeLevelScenario(path, "Lent", Morning + 3600 * 100, [](SideList& sides) {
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
    });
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
            // The view's arena outlives the loaded battle, whose view gives its memory back.
            Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
            SavedBattleLoad load;
            ChunkReader reader("lent.sav", AnyChunkFile);
            load.read(reader, reader.fileType());
            ASSERT_NE(load.battle(), nullptr);
            EXPECT_EQ(orderOfBattle(*load.battle()->sides), before);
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

namespace {

// The planner's side at one pass: per brigade and command with a unit, its order and target.
struct PlannerLook {
    uint64_t hash = 0;
    GameTime clock{};
    std::vector<int> types;
    std::vector<MapPoint> points;
    std::vector<MapPoint> positions;
    std::vector<Formation*> targets;
};

struct PlannerWatcher : IdleTask {
    bool run() override {
        BattleGame* b = currentBattle;
        if (!b || !b->screen) return false;
        if (formations.empty())
            for (Formation* f : army_test::everyFormation(*b->sides))
                if (f->side() != gameOptions->ownSide && f->level <= LevelBrigade && unitOf(f)) formations.push_back(f);
        PlannerLook l;
        l.hash = battleHash(*b);
        l.clock = b->clock;
        for (Formation* f : formations) {
            FormationUnit* u = unitOf(f);
            l.types.push_back(u ? u->order.type : -1);
            l.points.push_back(u ? u->order.point : MapPoint{});
            l.positions.push_back(u ? u->position : MapPoint{});
            l.targets.push_back(u ? u->plannerTarget : nullptr);
        }
        looks.push_back(l);
        return false;
    }
    std::vector<Formation*> formations;
    std::vector<PlannerLook> looks;
};

// Our brigade of 4500 against the computer's of 550 on level ground: odds past three to one.
// A steady army general (third rating given) falls back in order rather than in a rout.
void writeOddsScenario(const char* path, int steadiness = -1) {
    using namespace battle_test;
    writeLevelScenario(path, "Odds", Morning + 3600 * 100, [steadiness](SideList& sides) {
        Command north = addCommand(sides, 1, {-40000, 0});
        addBrigade(sides, north.division, {-40000, 0}, {infantry(1500), infantry(1500), infantry(1500)});
        Command south = addCommand(sides, 2, {40000, 5000});
        if (steadiness >= 0) south.army->commander->ratings[2] = uint8_t(steadiness);
        Formation* b = addBrigade(sides, south.division, {40000, 5000}, {infantry(300), infantry(250)});
        b->heading = int16_t(0x8000);
        makeUnits(sides);
    });
}

// Our brigade of 1500 against a computer side of two independent divisions of a brigade of 1000
// each, one ahead of the other: the attacked division is outweighed but not outclassed, and its
// bold general calls on the other division's brigade.
void writeSupportScenario(const char* path) {
    using namespace battle_test;
    writeLevelScenario(path, "Support", Morning + 3600 * 100, [](SideList& sides) {
        Command north = addCommand(sides, 1, {-40000, 0});
        addBrigade(sides, north.division, {-40000, 0}, {infantry(500), infantry(500), infantry(500)});
        Command south = addCommand(sides, 2, {40000, 5000});
        army_test::giveGeneral(sides, south.corps, "Corps general", 2)->ratings[1] = 50;
        std::vector<Formation*> divisions;
        for (MapPoint at : {MapPoint{40000, 5000}, MapPoint{-20000, 50000}}) {
            Formation* d = addDivision(sides, south.corps, at);
            d->commander->ratings[1] = 255;
            Formation* b = addBrigade(sides, d, at, {infantry(500), infantry(500)});
            b->heading = int16_t(0x8000);
            d->setIndependent(true);
            divisions.push_back(d);
        }
        north.army->createBattleUnits();
        for (Formation* d : divisions) d->createBattleUnits();
        for (Formation* f : army_test::everyFormation(sides))
            if (f->level == LevelBrigade && f->battleUnit) static_cast<BrigadeUnit*>(f->battleUnit.get())->placeRegiments();
    });
}

// Selects the brigade drawn at b, chooses the order in the menu and clicks the ground; then
// the clock at its fastest for a while, and out through the leave button.
std::string orderByHand(Point b, int order, Point ground, int longWaits) {
    std::string faster;
    for (int i = 0; i < 9; ++i) faster += "click 190 420\nwait 40\n";
    std::string s = "wait 300\n" + at("move", b) + "wait 200\n" + at("click", b) + "wait 200\n" +
                    at("click", slotCentre(orderMenuSlots[order])) + "wait 300\n" + at("move", ground) + "wait 100\n" +
                    at("click", ground) + "wait 500\n" + faster;
    for (int i = 0; i < longWaits; ++i) s += "wait 3000\n";
    return s + "click 60 420\nwait 300\nkey Enter\n";
}

} // namespace

// One player against the computer: our brigade, far the stronger, ordered through the menu and
// the ground at the computer's lone army makes the army give up its chase and fall back; the
// same script twice plays the same battle.
TEST_F(BattleScreenHand, APlayersAttackOnAPlannerCommandMakesItFallBack) {
    constexpr int Attack = 1;  // an advance, weighed by the threat check
    std::vector<std::vector<std::pair<uint32_t, uint64_t>>> hashes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        if (run > 0) {
            // The machine as new again (its virtual clock too), so both runs see the same passes.
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        writeOddsScenario("gamedata/odds.btl");
        BattleGame& battle = openDuel("gamedata/odds.btl");
        Formation* brigade = ownBrigade(battle);
        Formation* enemy = battle_test::pathOf(*battle.sides, 2, {1, 1, 1, 1});
        ASSERT_TRUE(brigade && enemy);
        const Point b = drawnAt(battle, brigade);
        const Point e = drawnAt(battle, enemy);
        // Ground three quarters of the way to the enemy.
        const Point ground(b.x + (e.x - b.x) * 3 / 4, b.y + (e.y - b.y) * 3 / 4);
        HandWatcher& w = task<HandWatcher>(brigade);
        PlannerWatcher& pw = task<PlannerWatcher>();
        ASSERT_TRUE(platform::loadInputScript(orderByHand(b, Attack, ground, 4)));
        EXPECT_EQ(runBattleLoop(&battle, 0), BattleLeft);
        ASSERT_EQ(w.orders.size(), 1u);
        EXPECT_EQ(int8_t(w.orders[0].payload[4]), Attack);
        const MapPoint target{int32_t(bytes::le32(w.orders[0].payload + 5)), int32_t(bytes::le32(w.orders[0].payload + 9))};

        auto* planner = static_cast<BattlePlanner*>(battle.aiPlanner.get());
        ASSERT_NE(planner, nullptr);
        ASSERT_EQ(planner->commandCount(), 1u);
        EXPECT_EQ(planner->posture, 11);
        Formation* army = planner->command(0);
        const std::vector<Formation*>& f = pw.formations;
        const size_t t = size_t(std::find(f.begin(), f.end(), army) - f.begin());
        ASSERT_LT(t, f.size());
        ASSERT_EQ(pw.looks.size(), w.looks.size());

        // The pass our order is applied: the threat check reaches the planner there and then.
        size_t applied = 0;
        while (applied < w.looks.size() && w.looks[applied].orderType != Attack) ++applied;
        ASSERT_LT(applied, w.looks.size());
        ASSERT_GT(applied, 0u);
        const PlannerLook& before = pw.looks[applied - 1];
        const PlannerLook& after = pw.looks[applied];
        auto gap = [](MapPoint a, MapPoint c) { return octagonalDistance(a.x - c.x, a.y - c.y); };
        EXPECT_LT(gap(target, before.points[t]), 90763);
        // Hold or fall back: the army's chase of our brigade is given up at once...
        EXPECT_EQ(before.targets[t], brigade);
        EXPECT_EQ(after.targets[t], nullptr);
        // ...and its fall-back comes due soon after: every planner unit away, none chasing.
        size_t fell = applied;
        while (fell < pw.looks.size() && pw.looks[fell].points[t] == before.points[t]) ++fell;
        ASSERT_LT(fell, pw.looks.size());
        EXPECT_LT(pw.looks[fell].clock.timeOfDay - after.clock.timeOfDay, 6000u);
        for (size_t k = 0; k < f.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_GE(pw.looks[fell].types[k], 6);
            EXPECT_EQ(pw.looks[fell].targets[k], nullptr);
            EXPECT_GT(gap(pw.looks[fell].points[k], target), gap(before.points[k], target));
        }
        std::vector<std::pair<uint32_t, uint64_t>> h;
        for (const PlannerLook& l : pw.looks) h.push_back({l.clock.timeOfDay, l.hash});
        hashes.push_back(h);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// The computer's army under a steady general falls back in order from our attack (a short
// withdrawal, not a rout off the field), reaches the point it fell back to and plans again:
// back towards its destination.
TEST_F(BattleScreenHand, APlannerArmyFallenBackInOrderArrivesAndPlansAgain) {
    constexpr int Attack = 1;
    writeOddsScenario("gamedata/odds.btl", 255);
    BattleGame& battle = openDuel("gamedata/odds.btl");
    Formation* brigade = ownBrigade(battle);
    Formation* enemy = battle_test::pathOf(*battle.sides, 2, {1, 1, 1, 1});
    ASSERT_TRUE(brigade && enemy);
    const Point b = drawnAt(battle, brigade);
    const Point e = drawnAt(battle, enemy);
    const Point ground(b.x + (e.x - b.x) * 3 / 4, b.y + (e.y - b.y) * 3 / 4);
    task<HandWatcher>(brigade);
    PlannerWatcher& pw = task<PlannerWatcher>();
    ASSERT_TRUE(platform::loadInputScript(orderByHand(b, Attack, ground, 6)));
    EXPECT_EQ(runBattleLoop(&battle, 0), BattleLeft);

    auto* planner = static_cast<BattlePlanner*>(battle.aiPlanner.get());
    ASSERT_NE(planner, nullptr);
    ASSERT_EQ(planner->posture, 11);
    const MapPoint destination = planner->topCommand->destinationOrder.point;
    const std::vector<Formation*>& f = pw.formations;
    const size_t t = size_t(std::find(f.begin(), f.end(), planner->command(0)) - f.begin());
    ASSERT_LT(t, f.size());
    auto gap = [](MapPoint a, MapPoint c) { return octagonalDistance(a.x - c.x, a.y - c.y); };

    // The fall-back: an order away from the destination, near enough to be reached.
    size_t fell = 0;
    while (fell < pw.looks.size() && (pw.looks[fell].types[t] < 6 || pw.looks[fell].points[t] == destination)) ++fell;
    ASSERT_LT(fell, pw.looks.size());
    const PlannerLook& away = pw.looks[fell];
    EXPECT_GE(away.types[t], 6);
    EXPECT_LE(away.types[t], 7);
    EXPECT_EQ(away.targets[t], nullptr);
    EXPECT_GT(gap(away.points[t], away.positions[t]), 45000);
    EXPECT_LT(gap(away.points[t], away.positions[t]), 0x1e000);
    // The re-plan on arrival: the army's next order, given where it fell back to.
    size_t again = fell;
    while (again < pw.looks.size() && pw.looks[again].points[t] == away.points[t]) ++again;
    ASSERT_LT(again, pw.looks.size()) << "no new plan after the fall-back";
    const PlannerLook& replanned = pw.looks[again];
    EXPECT_LT(gap(replanned.positions[t], away.points[t]), gap(away.positions[t], away.points[t]) / 10);
    EXPECT_EQ(replanned.types[t], 6);
    EXPECT_EQ(replanned.points[t], destination);
}

// One player against a computer side of two commands: our brigade ordered at the nearer
// division, which does not feel outclassed, makes the farther division's brigade come on against
// ours, while the attacked division's own brigade is left where it was.
TEST_F(BattleScreenHand, AnAttackOnOnePlannerCommandBringsTheOthersSupport) {
    constexpr int Attack = 1;
    writeSupportScenario("gamedata/support.btl");
    BattleGame& battle = openDuel("gamedata/support.btl");
    Formation* brigade = ownBrigade(battle);
    Formation* attacked = battle_test::pathOf(*battle.sides, 2, {1, 1, 1, 1});
    Formation* other = battle_test::pathOf(*battle.sides, 2, {1, 1, 2, 1});
    ASSERT_TRUE(brigade && attacked && other);
    const Point b = drawnAt(battle, brigade);
    const Point e = drawnAt(battle, attacked);
    const Point ground(b.x + (e.x - b.x) * 3 / 4, b.y + (e.y - b.y) * 3 / 4);
    HandWatcher& w = task<HandWatcher>(brigade);
    PlannerWatcher& pw = task<PlannerWatcher>();
    ASSERT_TRUE(platform::loadInputScript(orderByHand(b, Attack, ground, 2)));
    // A scenario's battle: the planner keeps the positions the file gives.
    EXPECT_EQ(runBattleLoop(&battle, 1), BattleLeft);
    ASSERT_EQ(w.orders.size(), 1u);

    auto* planner = static_cast<BattlePlanner*>(battle.aiPlanner.get());
    ASSERT_NE(planner, nullptr);
    ASSERT_EQ(planner->commandCount(), 2u);
    const std::vector<Formation*>& f = pw.formations;
    const size_t a = size_t(std::find(f.begin(), f.end(), attacked) - f.begin());
    const size_t o = size_t(std::find(f.begin(), f.end(), other) - f.begin());
    ASSERT_LT(a, f.size());
    ASSERT_LT(o, f.size());
    ASSERT_EQ(pw.looks.size(), w.looks.size());

    size_t applied = 0;
    while (applied < w.looks.size() && w.looks[applied].orderType != Attack) ++applied;
    ASSERT_LT(applied, w.looks.size());
    ASSERT_GT(applied, 0u);
    // Chosen on the pass our order is applied: the other division's brigade, aimed at ours.
    EXPECT_EQ(pw.looks[applied - 1].targets[o], nullptr);
    EXPECT_EQ(pw.looks[applied].targets[o], brigade);
    EXPECT_EQ(pw.looks[applied].targets[a], nullptr);
    // Its order comes due at once: an advance, which it still holds at the end.
    size_t moved = applied;
    while (moved < pw.looks.size() && pw.looks[moved].points[o] == pw.looks[applied].points[o]) ++moved;
    ASSERT_LT(moved, pw.looks.size());
    EXPECT_LT(pw.looks[moved].clock.timeOfDay - pw.looks[applied].clock.timeOfDay, 100u);
    EXPECT_LE(pw.looks[moved].types[o], 2);
    EXPECT_EQ(pw.looks.back().targets[o], brigade);
    EXPECT_EQ(pw.looks.back().targets[a], nullptr);
}

// The camera set on a unit from outside the view's controls (as the organisation screen does),
// the view rebuilt and drawn: a click where the unit is drawn picks the ground under it, at
// every zoom. The view's centre shows the centre of the window framed in whole cells within
// the field, not the point asked for: at the widest zoom the whole field, centred on (0, 0).
TEST_F(BattleScreenOnePlayer, AfterTheCameraIsSetOnAUnitAClickWhereItIsDrawnPicksItsGround) {
    BattleGame& battle = openDuel();
    BattleScreen screen(battle);
    rebuildView(battle);
    screen.step();
    BattleCamera& camera = battle.scene->camera;
    int units = 0;
    for (Formation* f : army_test::everyFormation(*battle.sides)) {
        const FormationUnit* u = unitOf(f);
        if (!u || f->level != LevelBrigade) continue;
        ++units;
        const int32_t ux = u->position.x >> 6, uz = u->position.y >> 6;
        for (int zoom = 0; zoom <= 4; ++zoom) {
            SCOPED_TRACE(testing::Message() << "unit " << ux << "," << uz << " zoom " << zoom);
            camera.setZoomAt(zoom, ux, uz);
            rebuildView(battle);
            int32_t x = -1, z = -1;
            ASSERT_TRUE(battle.scene->pickGround(camera.screenWidth / 2, camera.screenHeight / 2, x, z));
            EXPECT_EQ(x, camera.centreX);
            EXPECT_EQ(z, camera.centreZ);
            if (zoom == 4) {
                EXPECT_EQ((MapPoint{x, z}), (MapPoint{0, 0}));
            }
            battle.viewPanel->view->markForRedraw();
            screen.step();
            const auto drawn = std::find_if(battle.pickList.begin(), battle.pickList.end(),
                                            [&](const PickRecord& r) { return r.formation == f; });
            ASSERT_NE(drawn, battle.pickList.end());
            ASSERT_TRUE(battle.scene->pickGround(drawn->x, drawn->y, x, z));
            // Within a pixel or so of ground at the widest zoom.
            EXPECT_LE(std::abs(x - ux), 48);
            EXPECT_LE(std::abs(z - uz), 48);
        }
    }
    EXPECT_EQ(units, 2);
}
