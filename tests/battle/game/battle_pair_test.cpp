// A battle between two linked machines, each ordering its own side, over a medium that loses,
// repeats, delays and damages frames, with players at different clock speeds: after every
// clock step both hold the same battle, and both end on the same pass with the same result.
// Orders the battle's state refuses are refused alike on both; one that no machine like this
// sends ends the link with a HangUp. Both machines save the battle at one pass, load their
// files and go on in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/files/saved_battles.h"
#include "battle/game/battle_loop.h"
#include "battle/game/battle_messages.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/encounter.h"
#include "framework/files/chunk_file.h"
#include "shell/link/link_payloads.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/link_pair.h"

using namespace battle_test;

namespace {

struct Machine {
    std::unique_ptr<BattleGame> battle;
    std::vector<uint64_t> hashes;
    std::vector<GameTime> clocks;
    std::vector<std::pair<int, OrderVerdict>> verdicts;  // by pass
    int passes = 0;
    int32_t result = 0;
    int unitsFirstPass = 0;
    uint32_t killed = 0;
};

void sendRawOrder(const BattleOrderPayload& order) {
    gameOptions->link->sendMessage(BattleUnitOrder, encodeBattleOrder(order), BattleUnitOrderSize);
}

// Orders of this machine's side that the battle's state refuses (sent unchecked, as a machine
// could send them before the state changed): refused alike on both, and the link goes on.
void sendOrdersTheStateRefuses(const BattleGame& battle, uint8_t own) {
    const SideList& sides = *battle.sides;
    const uint32_t mine = encodeUnitRef(sides, pathOf(sides, own, {1, 1, 2, 4}));
    const GameTime now = battle.clock;
    sendRawOrder({mine | (17u << 11), 1, {0, 0}, now});                    // nobody
    sendRawOrder({encodeUnitRef(sides, sides.find(own)), 1, {0, 0}, now});  // no unit
    // More than a queue holds, due at nightfall.
    for (size_t i = 0; i <= MaxQueuedOrders; ++i) sendRawOrder({mine, 4, {0, 0}, GameTime(now.day, Nightfall)});
}

// Orders no machine like this one sends, from its side: each names the payload's fault.
std::vector<BattleOrderPayload> hostileOrders(const BattleGame& battle, uint8_t own) {
    const SideList& sides = *battle.sides;
    const uint32_t mine = encodeUnitRef(sides, pathOf(sides, own, {1, 1, 2, 4}));
    const uint32_t theirs = encodeUnitRef(sides, pathOf(sides, uint8_t(own ^ 3), {1, 1, 1}));
    const GameTime now = battle.clock;
    return {{theirs, 1, {0, 0}, now},                                  // the other side's
            {mine, 9, {0, 0}, now},                                    // no such type
            {mine, 1, {0, 491521}, now},                               // past the edge
            {mine, 1, {0, 0}, GameTime(now.day, CentisecondsPerDay)},  // no such time
            {mine, 1, {0, 0}, GameTime(uint16_t(now.day + 1), 0)}};    // another day
}

struct Profile {
    const char* name;
    TransportFaults faults;
    uint32_t seed;
};

class PairedBattle : public ::testing::TestWithParam<Profile> {};

TEST_P(PairedBattle, BothMachinesHoldTheSameBattleAtEveryClockStepAndEndTogether) {
    LinkPair pair(GetParam().seed);
    pair.faults = GetParam().faults;
    Machine machines[2];
    pair.onTurn = [&machines](int side) { currentBattle = machines[side].battle.get(); };
    installBattleServices();

    auto script = [&](int side) {
        return [&, side] {
            Machine& m = machines[side];
            pair.machine(side).defaultAnswer = 0;  // keep waiting for the other
            gameOptions->seedGenerators(1864);
            m.battle = std::make_unique<BattleGame>(nullptr);
            currentBattle = m.battle.get();
            BattleGame& battle = *m.battle;
            battle.clock.day = 900;
            battle.clock.timeOfDay = Nightfall - 3600 * 100;
            // The players chose different clock speeds: the slower one sets the pace.
            battle.clock.rate = side == 0 ? 60 : 240;
            const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
            battle.terrain->generate(codes, gameOptions->random1, *battle.fieldObjects);
            buildDivisions(*battle.sides);
            std::vector<ScriptedOrder> orders = divisionsScript();
            for (ScriptedOrder& o : orders) o.at += battle.clock.timeOfDay - Morning;
            ScriptedCommander commander(orders, false);
            HeadlessBattle headless(battle);
            headless.loop().onOrderVerdict = [&m](OrderVerdict v) { m.verdicts.push_back({m.passes, v}); };
            while (!headless.loop().closing()) {
                commander.sendDue(battle, headless.loop());
                if (m.passes == 3) sendOrdersTheStateRefuses(battle, gameOptions->ownSide);
                tickTimer->waitTicks(8);
                m.result = headless.pass();
                if (m.passes == 0)
                    for (Formation* f : army_test::everyFormation(*battle.sides))
                        if (const FormationUnit* u = unitOf(f); u && u->reached == battle.clock) ++m.unitsFirstPass;
                m.hashes.push_back(battleHash(battle));
                m.clocks.push_back(battle.clock);
                ++m.passes;
            }
            m.killed = killedOn(*battle.sides);
        };
    };
    pair.run(script(0), script(1));
    currentBattle = nullptr;

    for (int side = 0; side < 2; ++side) EXPECT_EQ(pair.machine(side).error, "") << side;
    const Machine& a = machines[0];
    const Machine& b = machines[1];
    EXPECT_EQ(a.result, BattleNightfall);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.passes, b.passes);
    EXPECT_EQ(a.clocks, b.clocks);
    EXPECT_EQ(a.hashes, b.hashes);
    EXPECT_GT(a.killed, 0u);
    // On a real link a pass advances a hundred units at most.
    EXPECT_EQ(a.unitsFirstPass, BattleLoop::UnitsPerPass);

    // Every order of both sides met the same verdict in the same pass on both machines.
    auto sorted = [](std::vector<std::pair<int, OrderVerdict>> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(a.verdicts), sorted(b.verdicts));
    auto count = [&a](OrderVerdict v) {
        return std::count_if(a.verdicts.begin(), a.verdicts.end(), [v](const auto& p) { return p.second == v; });
    };
    for (OrderVerdict v : {OrderVerdict::UnknownUnit, OrderVerdict::NoUnit, OrderVerdict::QueueFull})
        EXPECT_EQ(count(v), 2) << int(v);  // once from each side
    EXPECT_EQ(count(OrderVerdict::Queued), std::ptrdiff_t(divisionsScript().size() + 2 * MaxQueuedOrders));
}

INSTANTIATE_TEST_SUITE_P(Media, PairedBattle,
                         ::testing::Values(Profile{"clean", {}, 3}, Profile{"lossy", {20, 10, 0, 0}, 5},
                                           Profile{"delayed", {0, 5, 0, 30}, 7}, Profile{"damaged", {5, 0, 15, 10}, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// An order that no machine like this one sends (it checks its own first) came damaged or from
// mischief: the machine that refuses it says why on stderr, ends the link with a HangUp and says
// so; the other hears the HangUp within 2 s.
TEST(PairedBattleFault, AnOrderNoMachineLikeThisSendsEndsTheLinkWithAHangUpBothSee) {
    const char* const why[] = {"an order for the other side's unit", "an order of no known type",
                               "an order to a point off the field", "an order dated at no time of day",
                               "an order dated another day"};
    for (size_t k = 0; k < std::size(why); ++k) {
        SCOPED_TRACE(why[k]);
        LinkPair pair(uint32_t(k) + 21);
        std::unique_ptr<BattleGame> battles[2];
        pair.onTurn = [&battles](int side) { currentBattle = battles[side].get(); };
        installBattleServices();
        std::string log;
        int32_t sentAt = 0, lostAt = 0;
        auto script = [&](int side) {
            return [&, side] {
                pair.machine(side).defaultAnswer = 0;
                gameOptions->seedGenerators(1864);
                battles[side] = std::make_unique<BattleGame>(nullptr);
                currentBattle = battles[side].get();
                BattleGame& battle = *battles[side];
                battle.clock.day = 900;
                battle.clock.timeOfDay = Morning;
                buildDivisions(*battle.sides);
                HeadlessBattle headless(battle);
                if (side == 0) testing::internal::CaptureStderr();
                for (int passes = 0; !gameOptions->link->isLocal(); ++passes) {
                    if (side == 1 && passes == 2) {
                        sentAt = linkNow();
                        sendRawOrder(hostileOrders(battle, gameOptions->ownSide)[k]);
                    }
                    tickTimer->waitTicks(8);
                    headless.pass();
                }
                if (side == 1) lostAt = linkNow();
                if (side == 0) log = testing::internal::GetCapturedStderr();
                currentBattle = nullptr;
            };
        };
        pair.run(script(0), script(1));
        currentBattle = nullptr;
        for (int side = 0; side < 2; ++side) EXPECT_EQ(pair.machine(side).error, "") << side;
        EXPECT_NE(log.find(std::string("message type 20: ") + why[k] + "; the link is ended"), std::string::npos) << log;
        EXPECT_LT(lostAt - sentAt, 2 * TicksPerSecond);
        EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerFaultNotice});
        EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    }
}

// Both machines save the battle alone (type 4) after one pass, leave it, load their own files
// and play on: still the same battle on both after every pass, to the same end.
TEST(PairedBattleSaved, BothMachinesSaveAtOnePassLoadTheirFilesAndGoOnInStep) {
    constexpr int SavePass = 60;
    LinkPair pair(13);
    pair.faults = {10, 10, 0, 20};
    Machine machines[2];
    BattleGame* current[2] = {nullptr, nullptr};
    pair.onTurn = [&current](int side) { currentBattle = current[side]; };
    installBattleServices();

    auto script = [&](int side) {
        return [&, side] {
            Machine& m = machines[side];
            pair.machine(side).defaultAnswer = 0;
            gameOptions->seedGenerators(1864);
            m.battle = std::make_unique<BattleGame>(nullptr);
            current[side] = currentBattle = m.battle.get();
            m.battle->clock.day = 900;
            m.battle->clock.timeOfDay = Nightfall - 3600 * 100;
            const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
            m.battle->terrain->generate(codes, gameOptions->random1, *m.battle->fieldObjects);
            buildDivisions(*m.battle->sides);
            std::vector<ScriptedOrder> orders = divisionsScript();
            for (ScriptedOrder& o : orders) o.at += m.battle->clock.timeOfDay - Morning;
            ScriptedCommander commander(orders, false);
            auto play = [&](BattleGame& battle, int until) {
                battle.clock.rate = side == 0 ? 60 : 240;
                HeadlessBattle headless(battle);
                while (!headless.loop().closing() && m.passes != until) {
                    commander.sendDue(battle, headless.loop());
                    tickTimer->waitTicks(8);
                    m.result = headless.pass();
                    m.hashes.push_back(battleHash(battle));
                    ++m.passes;
                }
            };
            play(*m.battle, SavePass);
            saveBattle("paired.sav", *m.battle);
            current[side] = currentBattle = nullptr;
            m.battle.reset();
            SavedBattleLoad load;
            {
                ChunkReader reader("paired.sav", AnyChunkFile);
                load.read(reader, reader.fileType());
            }
            current[side] = load.battle();
            play(*load.battle(), -1);
            m.killed = killedOn(*load.battle()->sides);
            current[side] = nullptr;
        };
    };
    pair.run(script(0), script(1));
    currentBattle = nullptr;

    for (int side = 0; side < 2; ++side) EXPECT_EQ(pair.machine(side).error, "") << side;
    const Machine& a = machines[0];
    const Machine& b = machines[1];
    EXPECT_EQ(a.result, BattleNightfall);
    EXPECT_EQ(a.result, b.result);
    EXPECT_GT(a.passes, SavePass);
    EXPECT_EQ(a.passes, b.passes);
    EXPECT_EQ(a.hashes, b.hashes);
    EXPECT_GT(a.killed, 0u);
}

// Passes far shorter than a tick: each machine's ticks fall in passes where the other's do not.
// The smaller of the two proposals would then always be 0; what a machine proposed and the step
// did not use is proposed again, so the clock still keeps time, alike on both.
TEST(PairedBattleClock, TicksFallingInDifferentPassesOnEachMachineStillMoveTheClock) {
    constexpr int Passes = 40;
    LinkPair pair(17);
    std::unique_ptr<BattleGame> battles[2];
    std::vector<GameTime> clocks[2];
    pair.onTurn = [&battles](int side) { currentBattle = battles[side].get(); };
    installBattleServices();
    auto script = [&](int side) {
        return [&, side] {
            pair.machine(side).defaultAnswer = 0;
            battles[side] = std::make_unique<BattleGame>(nullptr);
            currentBattle = battles[side].get();
            battles[side]->clock.day = 900;
            battles[side]->clock.timeOfDay = Morning;
            battles[side]->clock.rate = 60;  // 75 hundredths of a game second a tick
            HeadlessBattle headless(*battles[side]);
            for (int p = 0; p < Passes; ++p) {
                headless.loop().stepClock(p % 2 == side ? 1 : 0);
                clocks[side].push_back(battles[side]->clock);
            }
        };
    };
    pair.run(script(0), script(1));
    currentBattle = nullptr;
    for (int side = 0; side < 2; ++side) EXPECT_EQ(pair.machine(side).error, "") << side;
    EXPECT_EQ(clocks[0], clocks[1]);
    ASSERT_EQ(clocks[0].size(), size_t(Passes));
    // Each machine saw Passes / 2 ticks; all but the last one's count.
    EXPECT_GE(clocks[0].back().timeOfDay - Morning, uint32_t(Passes / 2 - 1) * 75);
    EXPECT_LE(clocks[0].back().timeOfDay - Morning, uint32_t(Passes / 2) * 75);
}

} // namespace
