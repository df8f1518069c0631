// The battle screen on two linked machines, each running runBattleLoop on its own copy of one
// battle file: both open and close the screen together, orders from both sides and different
// clock speeds keep them in step, leaving and resolving the rest need both players, a save
// writes the same file on both, and a peer that stops answering is given up after the
// question to stop waiting, the battle going on alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "battle/game/battle_messages.h"
#include "battle/screens/battle_side_panel.h"
#include "campaign/screens/organisation/org_screen.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/side_list.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/files/byte_order.h"
#include "platform/devices/keyboard.h"
#include "platform/headless/headless.h"
#include "shell/link/link_payloads.h"
#include "tests/battle/files/battle_files_fixture.h"
#include "tests/battle/screens/battle_screen_fixture.h"
#include "tests/shell/link/link_pair.h"

using namespace battle_screen_test;

namespace {

// Organisation: the side panel's button, the screen standing open value ticks; AutoResolve: the
// side panel's button, its question answered with the key named by value (0 Enter, else Esc).
// AlteredResult: a result sent as this machine's own is, arriving altered (no echo here), its
// answer awaited as for the own result.
enum class Act { Speed, Order, Result, AlteredResult, Save, Stall, Organisation, AutoResolve };

struct Step {
    int machine;
    int pass;
    Act act;
    int32_t value = 0;
};

struct Record {
    GameTime clock;
    uint64_t hash = 0;
    int32_t tick = 0;
    bool operator==(const Record& o) const { return clock == o.clock && hash == o.hash; }
};

// Each machine's player acts at its own passes of the battle screen, as its buttons would.
struct PairPlayers : IdleTask {
    bool run() override {
        const int m = LinkPair::current();
        if (stop || m < 0 || !battles[m] || !battles[m]->screen) return stop;
        BattleGame& b = *battles[m];
        records[m].push_back({b.clock, battleHash(b), int32_t(tickTimer->tick)});
        for (const Step& s : steps) {
            if (s.machine != m || s.pass != passes[m]) continue;
            switch (s.act) {
            case Act::Speed:
                b.clockWidget->speed = uint8_t(s.value);
                b.clock.rate = battleClockRates[s.value];
                break;
            case Act::Order:
                // Through the army: a lone brigade ordered away from its division rejoins it.
                sendBattleOrder(b, *b.sides->find(gameOptions->ownSide)->firstChild, OrderAdvance, {0, 0});
                break;
            case Act::Result:
                gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(s.value), ScreenResultSize);
                break;
            case Act::AlteredResult:
                gameOptions->link->sendToPeer(ScreenResult, encodeScreenResult(s.value), ScreenResultSize);
                answers[m].push_back(b.screen->awaitPeerAnswer());
                break;
            case Act::Save: gameOptions->link->sendMessage(SaveRequest, nullptr, 0); break;
            case Act::Organisation: {
                orgMachine = m;
                orgUntil = int32_t(tickTimer->tick) + s.value;
                orgOpened = {b.clock, battleHash(b), int32_t(tickTimer->tick)};
                clickSidePanel(b, 0);
                orgReturned = {b.clock, battleHash(b), int32_t(tickTimer->tick)};
                break;
            }
            case Act::AutoResolve: {
                platform::KeyCode key{};
                platform::keyFromName(s.value == 0 ? "Enter" : "Esc", key);
                platform::pushKey(key);
                clickSidePanel(b, 1);
                break;
            }
            case Act::Stall:
                // The player's own order, when it is applied, finds something open that does
                // not poll the link: between the pass's sync point and its clock step.
                stallTicks[m] = s.value;
                b.screen->loop().onOrderVerdict = [this, m](OrderVerdict) { stall(m); };
                sendBattleOrder(b, *b.sides->find(gameOptions->ownSide)->firstChild, OrderAdvance, {0, 0});
                break;
            }
        }
        // A frame's time: passes quicker than the tick would propose no steps at all. One the
        // player paints by hand takes a tick more.
        int32_t frame = 1;
        if (paintEvery[m] > 0 && passes[m] % paintEvery[m] == 0 && b.viewPanel && b.viewPanel->view) {
            b.viewPanel->view->nextPictureSeen(true);
            b.viewPanel->view->draw();
            ++painted[m];
            frame = 2;
        }
        ++passes[m];
        tickTimer->waitTicks(frame);
        return false;
    }
    // The side panel's button (0 organisation, 1 auto-resolve) pressed on this machine's screen.
    static void clickSidePanel(BattleGame& b, int button) {
        ASSERT_TRUE(b.sidePanel && b.sidePanel->childCount() == 2);
        Widget* w = b.sidePanel->children[button];
        InputEvent e;
        e.inside = 1;
        e.buttons = 1;
        e.x = int16_t(w->x + 5);
        e.y = int16_t(w->y + 5);
        w->handleEvent(&e, b.screen);
    }
    // On each turn: the organisation screen closed once it has stood its time.
    void turn(int m) {
        // Idle tasks stand while one runs, so under the screen each turn is the record.
        if (orgMachine >= 0 && battles[m] && battles[m]->screen) under[m].push_back({battles[m]->clock, battleHash(*battles[m]), 0});
        if (m != orgMachine || !currentOrgScreen || int32_t(tickTimer->tick) - orgUntil < 0) return;
        orgClosed = {battles[m]->clock, battleHash(*battles[m]), int32_t(tickTimer->tick)};
        currentOrgScreen->close(0);
        orgMachine = -1;
    }
    // The other machine runs on meanwhile; this one leaves its link alone.
    void stall(int m) {
        const int32_t until = int32_t(tickTimer->tick) + stallTicks[m];
        stallTicks[m] = 0;
        while (int32_t(tickTimer->tick) - until < 0) {
            MachineTurns::active()->handOn();
            platform::yield();
        }
    }
    std::vector<Step> steps;
    std::vector<bool> answers[2];  // to the altered results
    int32_t stallTicks[2] = {};
    BattleGame* battles[2] = {};
    std::vector<Record> records[2];
    int passes[2] = {};
    // Each machine's frames painted by hand, one every paintEvery passes (0: none).
    int paintEvery[2] = {};
    int painted[2] = {};
    bool stop = false;
    int orgMachine = -1;
    int32_t orgUntil = 0;
    Record orgOpened, orgClosed, orgReturned;
    std::vector<Record> under[2];
};

int8_t armyOrder(const BattleGame& b, uint8_t side) {
    const FormationUnit* u = unitOf(b.sides->find(side)->firstChild);
    return u ? u->order.type : -1;
}

struct PairRun {
    int32_t results[2] = {-9, -9};
    std::vector<Record> records[2];
    std::vector<std::string> asked[2];
    std::vector<bool> answers[2];
    int8_t orders[2][2] = {};  // by machine, by side
    bool alone[2] = {};
    std::string errors[2];
    Record orgOpened, orgClosed, orgReturned;
    std::vector<Record> under[2];  // each machine's at its turns while the screen stood open
    int painted[2] = {};
};

class BattleScreenPair : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        dirs[0] = fs::current_path();
        dirs[1] = dirs[0] / "second";
        fs::create_directories(dirs[1]);
        for (const char* d : {"art", "dbdata", "gamedata"}) {
            fs::create_directories(dirs[1] / d);
            fs::copy(dirs[0] / d, dirs[1] / d, fs::copy_options::recursive);
        }
    }

    // Both machines play the duel file, from timeOfDay, with the steps; answers[m] are the
    // machine's player's buttons in order, defaultAnswer after them.
    PairRun play(uint32_t timeOfDay, std::vector<Step> steps, std::vector<int> answers0, std::vector<int> answers1,
                 int defaultAnswer1 = 0, std::vector<std::string> files0 = {}) {
        for (const auto& d : dirs) writeDuelScenario((d / "gamedata/pair.btl").c_str(), timeOfDay);
        TickTimer* graphicsTimer = tickTimer;
        auto pairStorage = std::make_unique<LinkPair>(5);
        LinkPair& pair = *pairStorage;
        pair.holdFrame = holdFrame;
        {
            // The pair's environment loaded the link's texts alone: the battle's join them.
            std::map<int, std::string> strings = battleTexts();
            strings[texts::StopWaitingQuestion] = LinkTestEnvironment::StopWaitingQuestion;
            strings[texts::StopWaitingButtons] = LinkTestEnvironment::StopWaitingButtons;
            strings[texts::LinkLost] = LinkTestEnvironment::PeerLostNotice;
            strings[texts::WaitingForPeer] = LinkTestEnvironment::WaitingNotice;
            strings[texts::SaveGame] = LinkTestEnvironment::SaveTitle;
            writeHostFile(pair.installDirectory() + "dbdata/language.ENG", buildLanguageFile(strings));
            resetLanguageForTest();
            getString(texts::Ok);
        }
        auto* players = new PairPlayers;
        players->steps = std::move(steps);
        if (paintEvery[0] || paintEvery[1]) {
            // The loop paints nothing itself (the script never looks at the screen): the
            // players paint by hand.
            EXPECT_TRUE(platform::loadInputScript("wait 1000000000\n"));
            std::copy(std::begin(paintEvery), std::end(paintEvery), players->paintEvery);
        }
        idleTaskList.add(players);
        std::unique_ptr<OpenBattle> open[2];
        pair.onTurn = [&open, players](int m) {
            currentBattle = open[m] ? open[m]->battle.get() : nullptr;
            players->turn(m);
        };
        PairRun run;
        for (int m = 0; m < 2; ++m) {
            PairedMachine& pm = pair.machine(m);
            pm.options.gameSprites = options_->gameSprites;
            pm.options.ownSide = uint8_t(m + 1);
            pm.directory = dirs[m].string();
            pm.defaultAnswer = m == 1 ? defaultAnswer1 : 0;
            for (int a : m == 0 ? answers0 : answers1) pm.answers.push_back(a);
        }
        for (const std::string& f : files0) pair.machine(0).fileChoices.push_back(f);
        auto script = [&](int m) {
            return [&, m] {
                open[m] = std::make_unique<OpenBattle>("gamedata/pair.btl");
                players->battles[m] = open[m]->battle.get();
                run.results[m] = runBattleLoop(open[m]->battle.get(), 0);
                BattleGame& b = *open[m]->battle;
                run.orders[m][0] = armyOrder(b, 1);
                run.orders[m][1] = armyOrder(b, 2);
                run.alone[m] = gameOptions->link->isLocal();
                players->battles[m] = nullptr;
            };
        };
        pair.run(script(0), script(1));
        currentBattle = nullptr;
        for (int m = 0; m < 2; ++m) {
            run.records[m] = players->records[m];
            run.asked[m] = pair.machine(m).asked;
            run.answers[m] = players->answers[m];
            run.errors[m] = pair.machine(m).error;
            run.orgOpened = players->orgOpened;
            run.orgClosed = players->orgClosed;
            run.orgReturned = players->orgReturned;
            run.under[m] = players->under[m];
            run.painted[m] = players->painted[m];
            pair.machine(m).options.gameSprites = nullptr;
        }
        players->stop = true;
        idleTaskList.runAll();
        for (auto& o : open) o.reset();
        pairStorage.reset();
        tickTimer = graphicsTimer;
        return run;
    }

    std::filesystem::path dirs[2];
    // Frames painted by hand on each machine, one every so many passes; 0 on both: the loop's.
    int paintEvery[2] = {};
    // Frames held on their way, for the next play (LinkPair::holdFrame).
    std::function<int32_t(int from, const std::vector<uint8_t>& frame)> holdFrame;
};

void expectInStep(const PairRun& r) {
    EXPECT_EQ(r.errors[0], "");
    EXPECT_EQ(r.errors[1], "");
    EXPECT_EQ(r.results[0], r.results[1]);
    ASSERT_FALSE(r.records[0].empty());
    EXPECT_EQ(r.records[0], r.records[1]);
}

TEST_F(BattleScreenPair, OrdersFromBothSidesAndTheSlowerClockKeepBothInStepUntilBothAgreeToLeave) {
    const PairRun r = play(Morning + 3600 * 100,
                           {{0, 1, Act::Speed, 10}, {1, 1, Act::Speed, 0}, {0, 3, Act::Order}, {1, 3, Act::Order},
                            {0, 40, Act::Result, BattleLeft}},
                           {}, {0});
    expectInStep(r);
    EXPECT_EQ(r.results[0], BattleLeft);
    EXPECT_TRUE(r.asked[0].empty());
    ASSERT_EQ(r.asked[1].size(), 1u);
    EXPECT_EQ(r.asked[1][0], "The other player wishes to leave.");
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(r.orders[m][0], 1) << m;
        EXPECT_EQ(r.orders[m][1], 1) << m;
    }
    // From the speeds on, the clock ran at the slower one's 1 game second a second, not 240.
    const Record& from = r.records[0][3];
    const Record& to = r.records[0].back();
    const uint32_t ran = to.clock.timeOfDay - from.clock.timeOfDay;
    const uint32_t slowest = uint32_t(to.tick - from.tick) * 100 / TicksPerSecond;
    EXPECT_GT(ran, 0u);
    EXPECT_LE(ran, slowest + 100);
}

// A painted frame reads the battle and changes nothing of it, and the slower machine sets the
// pace of both: one machine painting every pass, each frame taking it a tick more, and the
// other one pass in fifty hold the same battle after every pass until both agree to leave.
TEST_F(BattleScreenPair, OneMachinePaintingEveryPassAndTheOtherRarelyHoldTheSameBattle) {
    paintEvery[0] = 1;
    paintEvery[1] = 50;
    const PairRun r = play(Morning + 3600 * 100,
                           {{0, 1, Act::Speed, 10}, {1, 1, Act::Speed, 10}, {0, 3, Act::Order}, {1, 3, Act::Order},
                            {0, 300, Act::Result, BattleLeft}},
                           {}, {0});
    expectInStep(r);
    EXPECT_EQ(r.results[0], BattleLeft);
    EXPECT_GE(r.painted[0], 300);
    EXPECT_LE(r.painted[1], r.painted[0] / 40);
    EXPECT_GT(r.painted[1], 0);
    // The battle went on: the clock ran and the units moved.
    ASSERT_GE(r.records[0].size(), 300u);
    std::set<uint64_t> hashes;
    for (const Record& rec : r.records[0]) hashes.insert(rec.hash);
    EXPECT_GT(hashes.size(), 200u);
}

TEST_F(BattleScreenPair, ARefusalIsToldAndAnAgreementToResolveClosesBoth) {
    // The second machine asks twice; the first refuses, then agrees.
    const PairRun r = play(Morning + 3600 * 100,
                           {{1, 5, Act::Result, BattleResolveRest}, {1, 30, Act::Result, BattleResolveRest}}, {1, 0}, {});
    expectInStep(r);
    EXPECT_EQ(r.results[0], BattleResolveRest);
    ASSERT_EQ(r.asked[0].size(), 2u);
    EXPECT_EQ(r.asked[0][0], "The other player wishes to resolve the rest.");
    ASSERT_EQ(r.asked[1].size(), 1u);
    EXPECT_EQ(r.asked[1][0], "The other player is not ready.");
}

// A result no battle screen has, as a result altered on its way arrives: its asker waits, so the
// other machine answers no at once (after the sync point, as a player's answer comes), nobody
// is asked, and the battle goes on in step on both.
TEST_F(BattleScreenPair, AResultTheScreenDoesNotHaveIsAnsweredNoAndTheBattleGoesOnInStep) {
    const PairRun r = play(Nightfall - 2000, {{0, 3, Act::AlteredResult, 7}, {1, 4, Act::AlteredResult, -1}}, {}, {});
    EXPECT_EQ(r.errors[0], "");
    EXPECT_EQ(r.errors[1], "");
    // The question's sync point falls inside a pass on the machine that answers, so the two
    // look at their battles one pass apart there; at every step of the clock both hold the same.
    auto atEachStep = [](const std::vector<Record>& records) {
        std::vector<Record> last;
        for (const Record& record : records) {
            if (!last.empty() && last.back().clock == record.clock) last.pop_back();
            last.push_back(record);
        }
        return last;
    };
    EXPECT_EQ(atEachStep(r.records[0]), atEachStep(r.records[1]));
    EXPECT_EQ(r.results[1], BattleNightfall);
    EXPECT_EQ(r.results[0], BattleNightfall);
    EXPECT_TRUE(r.asked[0].empty());
    EXPECT_TRUE(r.asked[1].empty());
    EXPECT_EQ(r.answers[0], std::vector<bool>{false});
    EXPECT_EQ(r.answers[1], std::vector<bool>{false});
}

// The asking machine's frames as a slow line brings them: the other's clock steps are
// acknowledged late (each acknowledgement held a quarter of a second on its way, as a lost
// datagram makes it) and the asker's steps come a little after the other's. The asker's step,
// its request and its next sync mark then come in one batch while the other waits for that
// acknowledgement, inside its wait for the asker's step.
std::function<int32_t(int, const std::vector<uint8_t>&)> lateStepAcknowledgements(int asker) {
    auto steps = std::make_shared<std::set<uint32_t>>();  // the other's clock steps, by sequence
    return [steps, asker](int from, const std::vector<uint8_t>& frame) -> int32_t {
        const uint32_t sequence = bytes::le32(&frame[4]);
        if (from != asker) {
            if (frame[0] == BattleClockStep) steps->insert(sequence);
            return 0;
        }
        if (frame[0] == BattleClockStep) return 4;
        return frame[0] == Ack && steps->count(sequence) ? TicksPerSecond / 4 : 0;
    };
}

// Also when the save is asked with the clock step on a slow line: the other machine saves at
// the same point of the battle, not inside its wait for the step.
TEST_F(BattleScreenPair, ASaveWritesTheSameFileOnBothMachines) {
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "a slow line" : "a quick line");
        holdFrame = slow ? lateStepAcknowledgements(0) : nullptr;
        const PairRun r = play(Morning + 3600 * 100, {{0, 5, Act::Save}, {1, 20, Act::Result, BattleLeft}}, {0}, {}, 0,
                               {"pair.sv2"});
        expectInStep(r);
        EXPECT_EQ(r.results[0], BattleLeft);
        // The GAME chunk holds each machine's own options (its side); the battle must be the same.
        auto battleBytes = [](const std::filesystem::path& path) {
            std::vector<uint8_t> bytes = battle_test::fileBytes(path.string());
            ChunkReader reader(path.c_str(), 0);
            for (int i = 0; i < reader.directoryCount(); ++i) {
                const ChunkDirectoryEntry& e = reader.directoryEntry(i);
                if (e.id == fourCC('G', 'A', 'M', 'E') && e.offset + e.length <= bytes.size())
                    std::fill(bytes.begin() + e.offset, bytes.begin() + e.offset + e.length, uint8_t(0));
            }
            return bytes;
        };
        const std::vector<uint8_t> first = battleBytes(dirs[0] / "pair.sv2");
        const std::vector<uint8_t> second = battleBytes(dirs[1] / "pair.sv2");
        EXPECT_FALSE(first.empty());
        ASSERT_EQ(first.size(), second.size());
        const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
        EXPECT_TRUE(differ.first == first.end())
            << "first difference at byte " << (differ.first - first.begin()) << " of " << first.size();
    }
}

TEST_F(BattleScreenPair, APeerThatStopsAnsweringIsGivenUpAfterTheQuestionAndTheBattleGoesOnAlone) {
    // The second machine's player sits 30 s in something that does not poll the link.
    const PairRun r = play(Nightfall - 60000, {{1, 5, Act::Stall, 30 * TicksPerSecond}}, {1}, {}, 1);
    EXPECT_EQ(r.errors[0], "");
    EXPECT_EQ(r.errors[1], "");
    EXPECT_EQ(r.results[0], BattleNightfall);
    EXPECT_EQ(r.results[1], BattleNightfall);
    ASSERT_FALSE(r.asked[0].empty());
    EXPECT_EQ(r.asked[0][0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_TRUE(r.alone[0]);
    // The first machine never stepped on its own proposal while waiting, nor made the wait up
    // after: no step of its clock came near the 20 s it waited (300 game seconds at 15).
    uint32_t longest = 0;
    for (size_t i = 1; i < r.records[0].size(); ++i)
        longest = std::max(longest, r.records[0][i].clock.timeOfDay - r.records[0][i - 1].clock.timeOfDay);
    EXPECT_LT(longest, 1000u);
    // Up to the stall both held the same battle.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.records[0][i], r.records[1][i]) << i;
}


TEST_F(BattleScreenPair, TheBattleGoesOnUnderTheOrganisationScreenInStepOnBothMachines) {
    const int32_t stand = 3 * TicksPerSecond;
    const PairRun r = play(Morning + 3600 * 100, {{0, 5, Act::Organisation, stand}, {1, 200, Act::Result, BattleLeft}}, {0}, {});
    EXPECT_EQ(r.errors[0], "");
    EXPECT_EQ(r.errors[1], "");
    EXPECT_EQ(r.results[0], BattleLeft);
    EXPECT_EQ(r.results[1], BattleLeft);
    // It stood open its time while the clock ran on (15 game seconds a second).
    ASSERT_GE(r.orgClosed.tick - r.orgOpened.tick, stand);
    const uint32_t ran = r.orgClosed.clock.timeOfDay - r.orgOpened.clock.timeOfDay;
    EXPECT_GE(ran, uint32_t(stand) * 100 * 15 / TicksPerSecond / 2);
    EXPECT_NE(r.orgClosed.hash, r.orgOpened.hash);
    // Both machines held the same battle at every clock both saw, before, under and after.
    auto sameAtCommonClocks = [](const std::vector<Record>& a, const std::vector<Record>& b) {
        std::map<std::pair<uint16_t, uint32_t>, uint64_t> byClock;
        for (const Record& k : b) byClock[{k.clock.day, k.clock.timeOfDay}] = k.hash;
        std::set<uint32_t> common;
        for (const Record& k : a) {
            auto it = byClock.find({k.clock.day, k.clock.timeOfDay});
            if (it == byClock.end()) continue;
            common.insert(k.clock.timeOfDay);
            EXPECT_EQ(k.hash, it->second) << k.clock.timeOfDay;
        }
        return common.size();
    };
    EXPECT_GT(sameAtCommonClocks(r.records[0], r.records[1]), 50u);
    // Under it the second machine played on: its clock stepped many times.
    std::set<uint32_t> steps;
    for (const Record& k : r.under[1]) steps.insert(k.clock.timeOfDay);
    EXPECT_GT(steps.size(), 10u);
    EXPECT_GE(r.orgReturned.clock.timeOfDay, r.orgClosed.clock.timeOfDay);
}

TEST_F(BattleScreenPair, TheSidePanelsAutoResolveAsksThePeerAndEndsBothOnlyWithConsent) {
    // The second machine's player asks twice through the button (and once thinks better of
    // it); the first refuses, then agrees.
    const PairRun r = play(Morning + 3600 * 100,
                           {{1, 5, Act::AutoResolve, 1}, {1, 10, Act::AutoResolve, 0}, {1, 40, Act::AutoResolve, 0}},
                           {1, 0}, {});
    expectInStep(r);
    EXPECT_EQ(r.results[0], BattleResolveRest);
    EXPECT_EQ(r.results[1], BattleResolveRest);
    ASSERT_EQ(r.asked[0].size(), 2u);
    EXPECT_EQ(r.asked[0][0], "The other player wishes to resolve the rest.");
    EXPECT_EQ(r.asked[0][1], "The other player wishes to resolve the rest.");
    ASSERT_EQ(r.asked[1].size(), 1u);
    EXPECT_EQ(r.asked[1][0], "The other player is not ready.");
}

// A request of the asking machine on a slow line (lateStepAcknowledgements) is answered at the
// next pass's sync point, where its asker awaits the answer, and both close alike: resolving the
// rest asked by the machine that is not master, leaving by the master.
TEST_F(BattleScreenPair, ARequestThatComesWithTheClockStepIsAnsweredWhereItsAskerAwaitsIt) {
    struct Case {
        int asker;
        int32_t request;
        const char* question;
    } cases[] = {{1, BattleResolveRest, "The other player wishes to resolve the rest."},
                 {0, BattleLeft, "The other player wishes to leave."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "asker " << c.asker << ", result " << c.request);
        holdFrame = lateStepAcknowledgements(c.asker);
        std::vector<int> answers[2];
        answers[1 - c.asker] = {0};
        // The second machine stops a wait it is asked about: a stall ends the run.
        const PairRun r = play(Morning + 3600 * 100, {{c.asker, 12, Act::Result, c.request}}, answers[0], answers[1], 1);
        expectInStep(r);
        EXPECT_EQ(r.results[0], c.request);
        EXPECT_TRUE(r.asked[c.asker].empty());
        EXPECT_EQ(r.asked[1 - c.asker], std::vector<std::string>{c.question});
        for (int m = 0; m < 2; ++m) EXPECT_FALSE(r.alone[m]) << m;
    }
}

} // namespace
