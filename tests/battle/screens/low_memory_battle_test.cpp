// The battle screen on the low-memory build's one-byte depth buffer beside the full one, over
// the data tree's historical battles: the 3-D view's pictures differ only where surfaces lie
// within one step of depth, and a battle played by hand without a click on the ground comes out
// the same, pass by pass, in the small build's work arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/screens/battle_side_panel.h"
#include "battle/units/formation_unit.h"
#include "battle/view/battle_camera.h"
#include "campaign/army/side_list.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "platform/headless/headless.h"
#include "shell/link/link.h"
#include "shell/program/game_main.h"
#include "tests/battle/battle_builders.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/battle/screens/battle_screen_fixture.h"

using namespace battle_screen_test;

namespace {

namespace fs = std::filesystem;

constexpr int ScreenWidth = 640, ScreenHeight = 480;

// A battle of a scenario file with its view open as one build opens it: its depth element in
// that build's work arena.
struct BuildsBattle {
    BuildsBattle(const std::string& path, uint8_t depthBytes)
        : arena(depthBytes == 1 ? LowMemoryWorkArenaSize : WorkArenaSize), battle(std::make_unique<BattleGame>(nullptr)) {
        currentBattle = battle.get();
        readBattleScenario(path.c_str(), *battle);
        battleDepthBytes = depthBytes;
        try {
            battle->openView(arena);
        } catch (...) {
            battleDepthBytes = 2;
            throw;
        }
        battleDepthBytes = 2;
    }
    ~BuildsBattle() {
        if (currentBattle == battle.get()) currentBattle = nullptr;
    }
    Arena arena;
    std::unique_ptr<BattleGame> battle;
};

// Where a side's units on the field stand on average, in view units; the field's centre when it
// has none there yet.
ViewPoint sideCentre(BattleGame& battle, uint8_t side) {
    int64_t x = 0, z = 0, n = 0;
    for (Formation* f : army_test::everyFormation(*battle.sides))
        if (const FormationUnit* u = unitOf(f);
            u && f->side() == side && std::abs(u->position.x) < BattlefieldHalf && std::abs(u->position.y) < BattlefieldHalf) {
            x += u->position.x >> 6;
            z += u->position.y >> 6;
            ++n;
        }
    ViewPoint p{};
    if (n) {
        p.x = int32_t(x / n);
        p.z = int32_t(z / n);
    }
    return p;
}

uint8_t* screenPixels() { return graphicsSystem.screen->image->image->pixels; }

bool insideView(int x, int y) {
    return x >= BattleViewX && x < BattleViewX + BattleViewWidth && y >= BattleViewY && y < BattleViewY + BattleViewHeight;
}

class LowMemoryBattleScreen : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The data tree's own pictures of the battle and its ground, over the fixture's blocks.
        for (const char* file : {"art/battle.SPR", "art/texture.SPR"}) {
            const fs::path built = fs::path(MRK_DATA_DIR) / file;
            if (!fs::exists(built)) GTEST_SKIP() << "the data tree has not been built";
            fs::copy_file(built, file, fs::copy_options::overwrite_existing);
        }
    }
    // The historical battle's file of the data tree, copied in; empty when it is not built.
    static std::string historical(const char* name) {
        const fs::path built = fs::path(MRK_DATA_DIR) / "gamedata" / name;
        if (!fs::exists(built)) return {};
        const std::string here = std::string("gamedata/") + name;
        fs::copy_file(built, here, fs::copy_options::overwrite_existing);
        return here;
    }
    // Each run from the same start: the generators seeded, the clock on a tick's edge and no
    // frame paced yet, so that the loop's passes fall alike.
    void fresh() {
        options_->seedGenerators(1861);
        tickTimer->waitTicks(1);
        tickTimer->lastPacedTick = 0;
    }
};

// --- Pictures ------------------------------------------------------------------------------

struct Look {
    int zoom;
    uint16_t yaw;
    ViewPoint focus;
};

struct Shot {
    std::vector<uint8_t> screen;
    std::vector<uint8_t> depthSteps;  // each view pixel's depth in steps of 1024; 0xFF nothing
    uint64_t hash;
};

// The battle screen's picture after each look is set and the view rebuilt, as the camera
// panel rebuilds it.
std::vector<Shot> shootScreen(BattleGame& battle, const std::vector<Look>& looks) {
    BattleScreen screen(battle);
    std::vector<Shot> shots;
    for (const Look& l : looks) {
        BattleCamera& camera = battle.scene->camera;
        camera.setZoomAt(l.zoom, l.focus.x, l.focus.z);
        camera.yaw = l.yaw;
        rebuildView(battle);
        if (battle.viewPanel && battle.viewPanel->view) battle.viewPanel->view->markForRedraw();
        screen.step();
        Shot shot{std::vector<uint8_t>(screenPixels(), screenPixels() + ScreenWidth * ScreenHeight),
                  std::vector<uint8_t>(size_t(BattleViewWidth) * BattleViewHeight), battleHash(battle)};
        // Plain pointers and no library calls in the loops: this file is compiled unoptimised,
        // and a container's helpers cost more than the look-up itself (above all under the
        // sanitizers).
        const BattleSceneBase& scene = *battle.scene;
        uint8_t* steps = shot.depthSteps.data();
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) {
                ViewPoint p;
                *steps++ = scene.lookUpDepth(x, y, p) ? (p.z >> 10 < 0xFE ? uint8_t(p.z >> 10) : uint8_t(0xFE)) : 0xFF;
            }
        shots.push_back(std::move(shot));
    }
    return shots;
}

// Every zoom at four yaws (on and between the quarters), over the armies and the ground between
// them, of level ground and of each historical field: outside the view nothing differs, the
// battle is untouched, and inside it only a small share of the pixels differ, each where the
// nearest surface lies in the same step of 1024 in both buffers.
TEST_F(LowMemoryBattleScreen, TheViewsPicturesDifferOnlyInASmallShareOfTheirPixels) {
    std::vector<std::string> battles{"gamedata/duel.btl"};
    for (const char* name : {"BULLRUN.BTL", "SHILOH.BTL", "ANTIETAM.BTL", "FREDBURG.BTL", "CHANCLOR.BTL", "GETTYSBG.BTL",
                             "CHICKAMA.BTL", "FRANKLIN.BTL"}) {
        const std::string path = historical(name);
        if (path.empty()) GTEST_SKIP() << "the data tree has no " << name;
        battles.push_back(path);
    }
    const uint16_t yaws[4] = {0x0000, 0x2400, 0x8000, 0xD100};
    int64_t differing = 0, total = 0, grounded = 0;
    double worst = 0;
    std::string worstLook;
    for (const std::string& path : battles) {
        SCOPED_TRACE(path);
        std::vector<Look> looks;
        std::vector<Shot> shots[2];
        for (uint8_t bytes : {2, 1}) {
            fresh();
            BuildsBattle b(path, bytes);
            if (looks.empty()) {
                const ViewPoint one = sideCentre(*b.battle, 1), two = sideCentre(*b.battle, 2);
                const ViewPoint between{(one.x + two.x) / 2, 0, (one.z + two.z) / 2};
                const ViewPoint foci[3] = {between, one, two};
                for (int zoom = 0; zoom < 5; ++zoom)
                    for (int k = 0; k < 4; ++k) looks.push_back({zoom, yaws[k], foci[(zoom + k) % 3]});
            }
            shots[bytes - 1] = shootScreen(*b.battle, looks);
        }
        for (size_t i = 0; i < looks.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "zoom " << looks[i].zoom << " yaw " << looks[i].yaw);
            const Shot &low = shots[0][i], &full = shots[1][i];
            EXPECT_EQ(low.hash, full.hash);
            int n = 0, outside = 0, fartherStep = 0;
            const uint8_t *lowScreen = low.screen.data(), *fullScreen = full.screen.data();
            const uint8_t *lowSteps = low.depthSteps.data(), *fullSteps = full.depthSteps.data();
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) {
                    if (lowScreen[y * ScreenWidth + x] == fullScreen[y * ScreenWidth + x]) continue;
                    if (!insideView(x, y)) {
                        ++outside;
                        continue;
                    }
                    ++n;
                    // The nearest surface's step of depth is the same in both: only surfaces
                    // within it trade the pixel.
                    const int at = (y - BattleViewY) * BattleViewWidth + x - BattleViewX;
                    fartherStep += lowSteps[at] != fullSteps[at];
                }
            EXPECT_EQ(outside, 0);
            EXPECT_EQ(fartherStep, 0);
            for (size_t at = 0; at < full.depthSteps.size(); ++at) grounded += fullSteps[at] != 0xFF;
            differing += n;
            total += BattleViewWidth * BattleViewHeight;
            const double share = double(n) / (BattleViewWidth * BattleViewHeight);
            if (share > worst) {
                worst = share;
                worstLook = path + " zoom " + std::to_string(looks[i].zoom) + " yaw " + std::to_string(looks[i].yaw);
            }
        }
    }
    std::printf("one-byte depth on the battle screen: %.4f%% of the view's pixels differ over %lld views, %.4f%% in the "
                "worst (%s)\n",
                100.0 * double(differing) / double(total), static_cast<long long>(total / (BattleViewWidth * BattleViewHeight)),
                100.0 * worst, worstLook.c_str());
    EXPECT_GT(grounded, total / 2);  // the steps compared are mostly of the ground
    EXPECT_LT(double(differing) / double(total), 0.02);
    EXPECT_LT(worst, 0.05) << worstLook;
}

// --- A battle played by hand ---------------------------------------------------------------

struct PassRecord {
    GameTime clock;
    uint64_t hash;
    bool operator==(const PassRecord&) const = default;
};

// The battle after every pass of the loop, the orders this machine sent, and how often the
// ground under the pointer was looked up while an order menu or a zoom waited for it.
struct PassRecorder : IdleTask {
    bool run() override {
        BattleGame* b = currentBattle;
        if (!b || !b->screen) return false;
        passes.push_back({b->clock, battleHash(*b)});
        if ((b->pickMode || b->orderMenuOpen) && b->groundPointValid) ++groundLookedUp;
        // An order shows in the echo until it is applied; an address seen the pass before is
        // the same message.
        std::vector<const LinkMessage*> now;
        Link* link = gameOptions ? gameOptions->link : nullptr;
        for (int32_t i = 0; link && i < link->echo.count(); ++i) {
            auto* m = static_cast<const LinkMessage*>(link->echo.at(i));
            if (m->type != 20) continue;
            now.push_back(m);
            if (std::find(before.begin(), before.end(), m) == before.end())
                orders.emplace_back(m->payload, m->payload + m->length);
        }
        before = now;
        return false;
    }
    std::vector<PassRecord> passes;
    std::vector<std::vector<uint8_t>> orders;
    std::vector<const LinkMessage*> before;
    int groundLookedUp = 0;
};

// What the battle loop's hook is told: the battle after each step of its clock.
std::vector<PassRecord> clockSteps;
void recordClockStep(const BattleGame& battle) { clockSteps.push_back({battle.clock, battleHash(battle)}); }

struct PlayedByHand {
    int32_t result = 0;
    std::vector<PassRecord> passes;
    std::vector<PassRecord> steps;
    std::vector<std::vector<uint8_t>> orders;
    int groundLookedUp = 0;
    size_t ordered = 0;  // the formations clicked and given a new order
};

std::string atPoint(const char* command, Point p, const char* extra = "") {
    return std::string(command) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + extra + "\n";
}

Point centreOf(const OrderMenuSlot& slot) {
    return Point(BattleSidePanelBox.x + slot.rect.x + slot.rect.w / 2, slot.rect.y + slot.rect.h / 2);
}

// Our formations drawn apart from any other of ours in the view's first frame: a click on one
// selects it without the crowd's menu.
std::vector<Formation*> loneFormations(BattleGame& battle, size_t most) {
    std::vector<Formation*> lone;
    std::vector<Point> taken;
    for (const PickRecord& r : battle.pickList) {
        if (r.formation->side() != 1 || !unitOf(r.formation)) continue;
        if (r.x < 16 || r.x >= BattleViewWidth - 16 || r.y < 16 || r.y >= BattleViewHeight - 16) continue;
        if (findCandidates(battle.pickList, r.x, r.y, 1).size() != 1) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](Point p) { return std::abs(p.x - r.x) + std::abs(p.y - r.y) < 48; }))
            continue;
        taken.push_back(Point(r.x, r.y));
        lone.push_back(r.formation);
        if (lone.size() == most) break;
    }
    return lone;
}

Point drawnIn(const BattleGame& battle, const Formation* f) {
    for (const PickRecord& r : battle.pickList)
        if (r.formation == f) return Point(BattleViewX + r.x, BattleViewY + r.y);
    return Point(0, 0);
}

// The battle at zoom step 2 over our army: a few lone formations each clicked, a new order
// type chosen and confirmed at its present target; a menu held open and a zoom waiting for the
// ground while the pointer sweeps the view, both left without a ground click; the clock at its
// fastest, the view turned, scrolled and widened; then left.
PlayedByHand playByHand(const std::string& path, uint8_t depthBytes, uint32_t minutes) {
    BuildsBattle b(path, depthBytes);
    BattleGame& battle = *b.battle;
    const ViewPoint ours = sideCentre(battle, 1);
    battle.scene->camera.setZoomAt(2, ours.x, ours.z);
    std::vector<Formation*> lone;
    std::vector<Point> drawn;
    const Point corner(BattleViewX + 4, BattleViewY + 4);
    {
        // Where they are drawn before the loop starts; the first passes move nobody far.
        BattleScreen probe(battle);
        rebuildView(battle);
        probe.step();
        lone = loneFormations(battle, 4);
        for (Formation* f : lone) drawn.push_back(drawnIn(battle, f));
        EXPECT_TRUE(findCandidates(battle.pickList, corner.x - BattleViewX, corner.y - BattleViewY, 1).empty());
    }
    std::string s = "wait 300\n";
    for (size_t i = 0; i < lone.size(); ++i) {
        const int present = unitOf(lone[i])->order.type;
        const int chosen = (std::max(present, 0) + 3 + int(i)) % 9;
        s += atPoint("move", drawn[i]) + "wait 100\n" + atPoint("click", drawn[i]) + "wait 200\n" +
             atPoint("click", centreOf(orderMenuSlots[chosen])) + "wait 100\n" + atPoint("click", centreOf(orderConfirmSlot)) +
             "wait 200\n";
    }
    const auto sweep = [] {
        std::string m;
        for (int k = 0; k < 12; ++k)
            m += atPoint("move", Point(BattleViewX + 20 + k * 39, BattleViewY + 30 + (k * 71) % 260)) + "wait 40\n";
        return m;
    };
    if (!lone.empty())
        s += atPoint("click", drawn[0]) + "wait 100\n" + sweep() + atPoint("click", centreOf(orderConfirmSlot)) + "wait 100\n";
    // Step 1 is nearer than 2: it waits for the ground, and a right click where none of ours
    // stands gives the wait up.
    s += "click 608 468\nwait 100\n" + sweep() + atPoint("click", corner, " right") + "wait 100\n";
    for (int i = 0; i < 9; ++i) s += "click 190 420\nwait 40\n";
    // At 240 game seconds a second: a minute of the battle is a quarter of a second.
    for (uint32_t m = 0; m < minutes; m += 10) {
        s += "wait 2500\n";
        switch (m / 10 % 3) {
        case 0: s += "click 530 435\n"; break;
        case 1: s += "key Up\n"; break;
        default: s += "text \"-\"\n"; break;
        }
    }
    s += "click 60 420\nwait 300\nkey Enter\n";
    EXPECT_TRUE(platform::loadInputScript(s));

    PlayedByHand played;
    played.ordered = lone.size();
    PassRecorder recorder;
    struct Listed {
        IdleTask* task;
        ~Listed() { idleTaskList.remove(task); }
    } listed{&recorder};
    idleTaskList.add(&recorder);
    clockSteps.clear();
    battleLoopHooks.clockStepped = recordClockStep;
    struct Unhooked {
        ~Unhooked() { battleLoopHooks.clockStepped = nullptr; }
    } unhooked;
    played.result = runBattleLoop(&battle, 1);
    played.steps = std::move(clockSteps);
    played.passes = std::move(recorder.passes);
    played.orders = std::move(recorder.orders);
    played.groundLookedUp = recorder.groundLookedUp;
    return played;
}

// Picking differs between the buffers only in steps of depth, and nothing picked on the ground
// reaches the battle without a click there: both builds play the same battle.
TEST_F(LowMemoryBattleScreen, ABattlePlayedWithoutGroundClicksGoesAlikeOnBothDepthBuffers) {
    const std::string path = historical("FRANKLIN.BTL");
    if (path.empty()) GTEST_SKIP() << "the data tree has not been built";
    PlayedByHand played[2];
    for (uint8_t bytes : {2, 1}) {
        SCOPED_TRACE(int(bytes));
        fresh();
        played[bytes - 1] = playByHand(path, bytes, 90);
    }
    const PlayedByHand &low = played[0], &full = played[1];
    EXPECT_EQ(full.result, BattleLeft);
    EXPECT_EQ(low.result, full.result);
    ASSERT_GE(full.ordered, 2u);
    EXPECT_EQ(low.ordered, full.ordered);
    EXPECT_EQ(full.orders.size(), full.ordered);
    EXPECT_EQ(low.orders, full.orders);
    EXPECT_GT(full.groundLookedUp, 0);
    EXPECT_GT(low.groundLookedUp, 0);
    ASSERT_GT(full.passes.size(), 200u);
    // The battle went on: an hour and more on its clock.
    EXPECT_GE(full.passes.back().clock.timeOfDay, full.passes.front().clock.timeOfDay + 60 * 6000);
    ASSERT_EQ(low.passes.size(), full.passes.size());
    for (size_t i = 0; i < full.passes.size(); ++i) ASSERT_EQ(low.passes[i], full.passes[i]) << "pass " << i;
    // The hook a program's hash file hangs on: told once at each new time of the clock.
    ASSERT_GT(full.steps.size(), 100u);
    EXPECT_EQ(low.steps, full.steps);
    for (size_t i = 1; i < full.steps.size(); ++i) ASSERT_NE(full.steps[i].clock, full.steps[i - 1].clock) << i;
}

} // namespace
