#include "shell/link/link_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shell/options/game_options.h"
#include "platform/machine.h"
#include "shell/link/link_payloads.h"
#include "shell/link/null_link.h"
#include "tests/shell/link/link_pair.h"

namespace {

struct Applied {
    uint8_t type;
    uint8_t fromPeer;
    std::vector<uint8_t> payload;
};

class TestReceiver : public LinkReceiver {
public:
    explicit TestReceiver(const char* name = "Battle") : LinkReceiver(name) {}

    void onMessage(LinkMessage* m) override {
        applied.push_back({m->type, m->fromPeer, std::vector<uint8_t>(m->payload, m->payload + m->length)});
        if (m->type == UnitOrder && m->length >= 3) ids.push_back(m->payload[0] << 16 | m->payload[1] | m->payload[2] << 8);
        if (m->type != ScreenResult) return;
        if (!m->fromPeer && awaitOwn) answers.push_back(awaitPeerAnswer());
        if (m->fromPeer && answerPeer) answers.push_back(answerPeerRequest("Agree?", "Yes|No"));
    }
    void saveGameAs(const char* name) override { saved.push_back(name); }
    bool savesGames() const override { return true; }

    bool awaitOwn = true;
    bool answerPeer = true;
    std::vector<Applied> applied;
    std::vector<int> ids;  // origin side << 16 | number, of the UnitOrders applied
    std::vector<bool> answers;
    std::vector<std::string> saved;
};

uint8_t* frameBytes(std::initializer_list<uint8_t> list) {
    auto* p = new uint8_t[list.size()];
    std::copy(list.begin(), list.end(), p);
    return p;
}

// A UnitOrder of its full size whose first bytes say who sent it and its number.
void sendOrder(int side, int number) {
    auto* p = new uint8_t[UnitOrderSize]();
    p[0] = uint8_t(side);
    p[1] = uint8_t(number);
    p[2] = uint8_t(number >> 8);
    gameOptions->link->sendMessage(UnitOrder, p, UnitOrderSize);
}

void sendResult(int32_t code) {
    gameOptions->link->sendMessage(ScreenResult, frameBytes({uint8_t(code), uint8_t(code >> 8), uint8_t(code >> 16), uint8_t(code >> 24)}), 4);
}

bool lostToOnePlayer(PairedMachine& m) { return m.options.players == 1 && m.options.link->isLocal(); }

// --- lockstep over a lossy medium --------------------------------------------------------------

struct Profile {
    const char* name;
    TransportFaults faults;
    bool syncOnly;
};

class Lockstep : public ::testing::TestWithParam<std::tuple<Profile, uint32_t>> {};

TEST_P(Lockstep, BothMachinesApplyTheSameMessagesBySyncPoint) {
    const Profile& profile = std::get<0>(GetParam());
    uint32_t seed = std::get<1>(GetParam());
    LinkPair pair(seed);
    pair.faults = profile.faults;
    constexpr int Rounds = 6;
    TestReceiver receivers[2];
    std::vector<std::pair<int, int>> sent[2];  // id, round
    std::vector<size_t> syncEnd[2];
    auto script = [&](int side) {
        return [&, side] {
            pair.machine(side).defaultAnswer = 0;  // always keep waiting
            std::mt19937 rng(seed * 31 + uint32_t(side));
            int number = 0;
            for (int round = 0; round < Rounds; ++round) {
                int actions = int(rng() % 6);
                for (int a = 0; a < actions; ++a) {
                    if (rng() % 3 != 0) {
                        int id = side << 16 | number++;
                        sent[side].push_back({id, round});
                        sendOrder(side, id & 0xFFFF);
                    } else if (!profile.syncOnly) {
                        receivers[side].pump(false);
                    }
                }
                receivers[side].pump(true);
                syncEnd[side].push_back(receivers[side].ids.size());
            }
        };
    };
    pair.run(script(0), script(1));

    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        PairedMachine& m = pair.machine(side);
        EXPECT_EQ(m.error, "");
        EXPECT_TRUE(m.asked.empty());
        EXPECT_EQ(m.options.players, 2);
        ASSERT_EQ(syncEnd[side].size(), size_t(Rounds));
        const std::vector<int>& ids = receivers[side].ids;
        // Every message once, and each machine's own in the order they were sent.
        std::vector<int> expected;
        for (int s = 0; s < 2; ++s)
            for (auto& [id, round] : sent[s]) expected.push_back(id);
        std::vector<int> got = ids;
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        for (int s = 0; s < 2; ++s) {
            std::vector<int> fromS;
            for (int id : ids) {
                if (id >> 16 == s) fromS.push_back(id);
            }
            std::vector<int> sentS;
            for (auto& [id, round] : sent[s]) sentS.push_back(id);
            EXPECT_EQ(fromS, sentS);
        }
        // When sync point k ends, everything either machine sent before it has been applied.
        for (int k = 0; k < Rounds; ++k) {
            std::set<int> prefix(ids.begin(), ids.begin() + long(syncEnd[side][size_t(k)]));
            for (int s = 0; s < 2; ++s)
                for (auto& [id, round] : sent[s])
                    if (round <= k) {
                        EXPECT_TRUE(prefix.count(id)) << "sync " << k << " id " << id;
                    }
        }
    }
    if (profile.syncOnly) {
        EXPECT_EQ(receivers[0].ids, receivers[1].ids);
    }
}

const Profile Profiles[] = {
    {"clean", {}, false},
    {"clean, sync only", {}, true},
    {"drops", {30, 0, 0, 0}, false},
    {"duplicates", {0, 40, 0, 0}, false},
    {"damage", {0, 0, 25, 0}, false},
    {"delays and reordering", {0, 0, 0, 60}, false},
    {"everything", {20, 20, 10, 30}, false},
    {"everything, sync only", {20, 20, 10, 30}, true},
};

INSTANTIATE_TEST_SUITE_P(Faults, Lockstep, ::testing::Combine(::testing::ValuesIn(Profiles), ::testing::Values(1u, 2u, 3u)),
                         [](const auto& info) {
                             std::string n = std::string(std::get<0>(info.param).name) + "_" +
                                             std::to_string(std::get<1>(info.param));
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The shared settings of the front end, applied as the menu and realism screens apply them.
class SettingsReceiver : public LinkReceiver {
public:
    SettingsReceiver() : LinkReceiver("Realism") {}
    void onMessage(LinkMessage* m) override {
        applyTwoPlayerSetup(gameOptions, *m);
        applySide(gameOptions, *m);
        applyRealismChange(gameOptions, *m);
    }
};

TEST(LockstepSettings, BothMachinesEndWithTheSameSettingsOppositeSidesAndAlikeGenerators) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        LinkPair pair(seed);
        pair.faults = {20, 20, 10, 30};
        SettingsReceiver receivers[2];
        auto script = [&](int side) {
            return [&, side] {
                pair.machine(side).defaultAnswer = 0;
                std::mt19937 rng(seed * 7 + uint32_t(side));
                if (side == 0) {
                    auto setup = twoPlayerSetupFrom(gameOptions, uint16_t(rng()));
                    setup.realism[3] = 4;
                    gameOptions->link->sendMessage(TwoPlayerSetup, encodeTwoPlayerSetup(setup), TwoPlayerSetupSize);
                }
                for (int round = 0; round < 4; ++round) {
                    for (int a = int(rng() % 4); a > 0; --a) {
                        if (rng() % 4 == 0)
                            gameOptions->link->sendMessage(Side, encodeSide(gameOptions->ownSide), SideSize);
                        else
                            gameOptions->link->sendMessage(
                                RealismChange, encodeRealismChange(uint8_t(rng() % 10), uint8_t(rng() % 5)),
                                RealismChangeSize);
                    }
                    receivers[side].pump(true);
                }
                receivers[side].pump(true);
            };
        };
        pair.run(script(0), script(1));
        GameOptions& a = pair.machine(0).options;
        GameOptions& b = pair.machine(1).options;
        EXPECT_EQ(pair.machine(0).error, "");
        EXPECT_EQ(pair.machine(1).error, "");
        for (int k = 0; k < RealismSettingCount; ++k) EXPECT_EQ(a.realism[k].value(), b.realism[k].value()) << k;
        EXPECT_EQ(a.ownSide ^ b.ownSide, 3);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(a.random1.next(), b.random1.next());
            EXPECT_EQ(a.random2.next(), b.random2.next());
        }
    }
}

// --- sync points ---------------------------------------------------------------------------------

class PairTest : public ::testing::Test {
protected:
    LinkPair pair;
    TestReceiver receivers[2];
};

TEST_F(PairTest, AnEarlySyncMarkIsCountedAndLetsTheSyncPointPassAtOnce) {
    int32_t countBeforeSync = -1;
    int32_t passedAt = 0, markSeenAt = 0;
    pair.run(
        [&] {
            // The master lingers in ordinary pumps until the peer's mark has come.
            while (receivers[0].syncCount == 0) {
                receivers[0].pump(false);
                platform::yield();
            }
            markSeenAt = linkNow();
            countBeforeSync = receivers[0].syncCount;
            receivers[0].pump(true);
            passedAt = linkNow();
        },
        [&] { receivers[1].pump(true); });
    EXPECT_EQ(countBeforeSync, 1);
    EXPECT_EQ(receivers[0].syncCount, 0);
    EXPECT_EQ(receivers[1].syncCount, 0);
    EXPECT_LE(passedAt - markSeenAt, 2);
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST_F(PairTest, MarksOfAnotherReceiverOrDamagedMarksAreIgnored) {
    pair.machine(0).defaultAnswer = 1;  // stop waiting
    pair.limitSeconds = 60;
    pair.run([&] { receivers[0].pump(true); },
             [&] {
                 Link* link = gameOptions->link;
                 link->sendToPeer(SyncMark, frameBytes({'M', 'a', 'i', 'n', 'M', 'e', 'n', 'u', 0}), 9);
                 link->sendToPeer(SyncMark, frameBytes({'B', 'a', 't', 't', 'l', 'e'}), 6);  // no NUL
                 link->sendToPeer(SyncMark, frameBytes({'b', 'a', 't', 't', 'l', 'e', 0}), 7);
                 link->flush();
             });
    // Nothing matched: the master waited, was asked, stopped, and the game went to one player.
    EXPECT_EQ(pair.machine(0).asked.front(), LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_EQ(pair.machine(0).error, "");
}

// --- questions between the players ---------------------------------------------------------------

TEST_F(PairTest, AQuestionIsAnsweredOnOneMachineAndAwaitedOnTheOther) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        LinkPair p;
        TestReceiver r[2];
        p.machine(1).answers = {answer};
        p.run(
            [&] {
                sendResult(-2);
                r[0].pump(false);
                r[0].pump(true);
            },
            [&] {
                while (r[1].answers.empty()) {
                    r[1].pump(false);
                    platform::yield();
                }
                r[1].pump(true);
            });
        ASSERT_EQ(r[0].answers.size(), 1u);
        ASSERT_EQ(r[1].answers.size(), 1u);
        EXPECT_EQ(r[0].answers[0], answer == 0);
        EXPECT_EQ(r[1].answers[0], answer == 0);
        EXPECT_EQ(p.machine(1).asked, std::vector<std::string>{"Agree?"});
        EXPECT_TRUE(p.machine(0).asked.empty());
        EXPECT_EQ(p.machine(0).error, "");
        EXPECT_EQ(p.machine(1).error, "");
    }
}

TEST_F(PairTest, AScreenResultThatCrossesTheQuestionCountsAsARefusal) {
    receivers[1].answerPeer = false;
    receivers[1].awaitOwn = false;
    pair.run(
        [&] {
            sendResult(0);
            receivers[0].pump(false);
            receivers[0].pump(true);
        },
        [&] {
            // The other player presses a button of its own instead of answering.
            receivers[1].pump(true);
            sendResult(-2);
            receivers[1].pump(false);
            receivers[1].pump(true);
        });
    ASSERT_EQ(receivers[0].answers.size(), 1u);
    EXPECT_FALSE(receivers[0].answers[0]);
    // The crossing result refused the question and was not handed to the screen.
    for (const Applied& a : receivers[0].applied) EXPECT_FALSE(a.type == ScreenResult && a.fromPeer);
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST_F(PairTest, WhileAnAnswerIsAwaitedOtherMessagesAreDropped) {
    receivers[1].answerPeer = false;
    pair.machine(1).answers = {0};
    pair.run(
        [&] {
            sendResult(0);
            receivers[0].pump(false);
        },
        [&] {
            receivers[1].pump(true);
            sendOrder(1, 5);
            gameOptions->link->sendToPeer(Yes, nullptr, 0);
            receivers[1].pump(false);
        });
    EXPECT_EQ(receivers[0].answers, std::vector<bool>{true});
    EXPECT_TRUE(receivers[0].ids.empty());
    EXPECT_EQ(receivers[1].ids, std::vector<int>{1 << 16 | 5});  // its own echo
}

// Each machine proposes a request at once: each one's refuses the other's, whether its own
// wait has begun or not, and neither player is asked the other's question.
TEST(CrossingRequests, EachRefusesTheOtherAndNeitherPlayerIsAsked) {
    LinkPair pair;
    TestReceiver receivers[2];
    auto script = [&](int side) {
        return [&, side] {
            sendResult(side == 0 ? -2 : 2);
            receivers[side].pump(true);
            receivers[side].pump(true);
        };
    };
    pair.run(script(0), script(1));
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(receivers[m].answers, std::vector<bool>{false});
        EXPECT_TRUE(pair.machine(m).asked.empty());
        EXPECT_FALSE(lostToOnePlayer(pair.machine(m)));
        EXPECT_EQ(pair.machine(m).error, "");
    }
}

// The other machine answers in an ordinary pump, then passes a sync point: its Yes comes to the
// asker (not the master, which applies the other's messages before its own) inside the sync
// point before its wait. It is kept, and is the answer.
TEST_F(PairTest, AnAnswerThatComesBeforeTheWaitForItIsKept) {
    pair.machine(0).answers = {0};
    pair.run(
        [&] {
            while (receivers[0].answers.empty()) {
                receivers[0].pump(false);
                platform::yield();
            }
            receivers[0].pump(true);
        },
        [&] {
            sendResult(2);
            receivers[1].pump(true);
        });
    EXPECT_EQ(receivers[1].answers, std::vector<bool>{true});
    EXPECT_EQ(receivers[0].answers, std::vector<bool>{true});
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{"Agree?"});
    EXPECT_TRUE(pair.machine(1).asked.empty());
    for (int m = 0; m < 2; ++m) EXPECT_FALSE(lostToOnePlayer(pair.machine(m))) << m;
}

// --- a request in a battle's passes --------------------------------------------------------------

// A battle's pass in little: its sync point, this machine's clock step, a wait for the other's.
// A request, agreed, closes the screen; its pass still steps the clock, and the screen's close
// is a sync point.
class StepReceiver : public LinkReceiver {
public:
    StepReceiver() : LinkReceiver("Battle") {}
    void onMessage(LinkMessage* m) override {
        if (m->type == BattleClockStep && m->fromPeer) peerStep = true;
        if (m->type == ScreenResult && !closed) closed = agreeWithPeer(*m, "Agree?", "Yes|No", nullptr);
    }
    bool peerStep = false;
    bool closed = false;
    int passes = 0;
};

// The asker (master or not) asks in a pass; the other takes its request in its sync point, or
// (lingering) finds it queued behind the asker's clock step in its wait for that step, as when
// its own step's acknowledgement came late: the wait applies the step and leaves the request
// to the next pass's sync point, where the asker awaits the answer. Both close together.
TEST(RequestInBattlePasses, IsAnsweredAtTheSyncPointItsAskerAwaitsWhicheverExchangeReceivesIt) {
    constexpr int RequestPass = 5;
    for (int asker : {0, 1})
        for (bool linger : {false, true}) {
            SCOPED_TRACE(testing::Message() << "asker " << asker << (linger ? ", lingering" : ""));
            LinkPair pair;
            StepReceiver screens[2];
            pair.machine(1 - asker).answers = {0};
            auto script = [&](int side) {
                return [&, side] {
                    StepReceiver& screen = screens[side];
                    Link* link = gameOptions->link;
                    while (!screen.closed && screen.passes < 4 * RequestPass) {
                        if (side == asker && screen.passes == RequestPass) sendResult(2);
                        screen.pump(true);
                        link->sendMessage(BattleClockStep, new uint8_t[BattleClockStepSize](), BattleClockStepSize);
                        if (linger && side != asker && screen.passes == RequestPass - 1) {
                            // Polling unapplied until the asker's request and its next mark are here.
                            auto queued = [link] {
                                bool request = false;
                                for (List::Node* n = link->received.head(); n; n = n->next) {
                                    const auto* m = static_cast<const LinkMessage*>(n->data);
                                    if (m->type == ScreenResult) request = true;
                                    if (request && m->type == SyncMark) return true;
                                }
                                return false;
                            };
                            while (!queued()) {
                                link->poll();
                                platform::yield();
                            }
                        }
                        waitForPeer(&screen, [&screen] { return screen.peerStep; });
                        screen.peerStep = false;
                        ++screen.passes;
                    }
                    screen.pump(true);
                };
            };
            pair.run(script(0), script(1));
            EXPECT_EQ(screens[0].passes, screens[1].passes);
            EXPECT_EQ(screens[0].passes, RequestPass + 1);
            EXPECT_TRUE(pair.machine(asker).asked.empty());
            EXPECT_EQ(pair.machine(1 - asker).asked, std::vector<std::string>{"Agree?"});
            for (int m = 0; m < 2; ++m) {
                EXPECT_TRUE(screens[m].closed) << m;
                EXPECT_FALSE(lostToOnePlayer(pair.machine(m))) << m;
                EXPECT_EQ(pair.machine(m).error, "") << m;
            }
        }
}

// --- saves ---------------------------------------------------------------------------------------

TEST_F(PairTest, ASaveIsNamedOnTheAskingMachineAndMadeOnBoth) {
    pair.machine(0).fileChoices = {"game1.sv2"};
    pair.run(
        [&] {
            gameOptions->link->sendMessage(SaveRequest, nullptr, 0);
            receivers[0].pump(false);
            receivers[0].pump(true);
        },
        [&] { receivers[1].pump(true); });
    EXPECT_EQ(pair.machine(0).requesterPatterns, std::vector<std::string>{"*.sv2"});
    EXPECT_EQ(receivers[0].saved, std::vector<std::string>{"game1.sv2"});
    EXPECT_EQ(receivers[1].saved, std::vector<std::string>{"game1.sv2"});
    EXPECT_EQ(pair.machine(1).notices.size(), 1u);
    EXPECT_EQ(pair.machine(1).noticesHidden, 1);
    EXPECT_EQ(receivers[1].waitingForSaveName, 0);
}

TEST_F(PairTest, ACancelledOrUnsafeSaveNameSavesNothingOnThePeer) {
    struct Case {
        const char* choice;
        bool savedHere;
    } cases[] = {{"", false}, {"..\\up.sv2", true}, {"c:x.sv2", true}, {"work\\x.sv2", true}, {"x.sav", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        LinkPair p;
        TestReceiver r[2];
        p.machine(1).fileChoices = {c.choice};
        p.run([&] { r[0].pump(true); },
              [&] {
                  gameOptions->link->sendMessage(SaveRequest, nullptr, 0);
                  r[1].pump(true);
              });
        EXPECT_EQ(r[1].saved.size(), c.savedHere ? 1u : 0u);
        EXPECT_TRUE(r[0].saved.empty());
        EXPECT_EQ(r[0].waitingForSaveName, 0);
        EXPECT_EQ(p.machine(0).noticesHidden, 1);
        EXPECT_EQ(p.machine(0).error, "");
    }
}

TEST_F(PairTest, ASaveNameNobodyAskedForIsIgnored) {
    pair.run(
        [&] {
            gameOptions->link->sendToPeer(SaveName, frameBytes({'a', '.', 's', 'v', '2', 0}), 6);
            receivers[0].pump(true);
        },
        [&] { receivers[1].pump(true); });
    EXPECT_TRUE(receivers[1].saved.empty());
}

TEST_F(PairTest, APeerThatHangsUpDuringTheSaveNameWaitEndsIt) {
    pair.run(
        [&] {
            gameOptions->link->sendToPeer(SaveRequest, nullptr, 0);
            leaveTwoPlayer(gameOptions);
        },
        [&] { receivers[1].pump(false); });
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_TRUE(lostToOnePlayer(pair.machine(1)));
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_EQ(pair.machine(1).noticesHidden, 1);
    EXPECT_EQ(receivers[1].peerGone, 0);
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST_F(PairTest, APeerThatFallsSilentDuringTheSaveNameWaitIsGivenUp) {
    pair.machine(1).answers = {0, 1};  // keep waiting once, then stop
    pair.run([&] { gameOptions->link->sendToPeer(SaveRequest, nullptr, 0); },
             [&] { receivers[1].pump(false); });
    const auto& asked = pair.machine(1).asked;
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_EQ(asked[1], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_EQ(asked[2], LinkTestEnvironment::PeerLostNotice);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(1)));
    EXPECT_EQ(pair.machine(1).error, "");
}

// --- losing the peer -----------------------------------------------------------------------------

TEST_F(PairTest, LeavingTwoPlayerResetsBothMachinesToTheNullLink) {
    // The game's listener has a link to poll only while the other machine is there; alone, a
    // loop that waits on nothing may rest.
    const LinkListener listener;
    bool listenedLinked[2] = {}, listenedAlone[2] = {};
    pair.run(
        [&] {
            listenedLinked[0] = !listener.waiting();
            leaveTwoPlayer(gameOptions);
            listenedAlone[0] = listener.waiting();
        },
        [&] {
            listenedLinked[1] = !listener.waiting();
            while (!gameOptions->link->isLocal()) {
                receivers[1].pump(false);
                platform::yield();
            }
            listenedAlone[1] = listener.waiting();
        });
    for (int m = 0; m < 2; ++m) {
        EXPECT_TRUE(listenedLinked[m]) << m;
        EXPECT_TRUE(listenedAlone[m]) << m;
    }
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_TRUE(lostToOnePlayer(pair.machine(1)));
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
}

TEST_F(PairTest, APeerThatHangsUpEndsTheSyncPointWaitingForIt) {
    int32_t start = 0, end = 0;
    pair.run([&] { leaveTwoPlayer(gameOptions); },
             [&] {
                 start = linkNow();
                 receivers[1].pump(true);
                 end = linkNow();
             });
    EXPECT_LT(end - start, 2 * TicksPerSecond);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(1)));
    // Told that the peer is gone, never asked whether to go on waiting for it.
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_EQ(receivers[1].peerGone, 0);
    EXPECT_EQ(pair.machine(1).error, "");
}

TEST_F(PairTest, AHangUpEndsTheWaitForAnAcknowledgementThatWillNeverCome) {
    int32_t start = 0, end = 0;
    pair.run(
        [&] {
            // The peer is gone before this order reaches it: nothing acknowledges it.
            while (!gameOptions->link->peerHungUp) gameOptions->link->poll();
            start = linkNow();
            sendOrder(0, 1);
            receivers[0].pump(false);
            end = linkNow();
        },
        [&] {
            leaveTwoPlayer(gameOptions);
        });
    EXPECT_LT(end - start, 2 * TicksPerSecond);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_EQ(receivers[0].ids, std::vector<int>{1});  // the own action still took effect
}

TEST_F(PairTest, TwoSaveRequestsOfThePeerAreBothMadeWithoutNestedWaits) {
    pair.machine(0).fileChoices = {"ONE.sv2", "TWO.sv2"};
    pair.run(
        [&] {
            gameOptions->link->sendMessage(SaveRequest, nullptr, 0);
            gameOptions->link->sendMessage(SaveRequest, nullptr, 0);
            receivers[0].pump(false);
            receivers[0].pump(true);
        },
        [&] { receivers[1].pump(true); });
    EXPECT_EQ(receivers[0].saved, (std::vector<std::string>{"ONE.sv2", "TWO.sv2"}));
    EXPECT_EQ(receivers[1].saved, (std::vector<std::string>{"ONE.sv2", "TWO.sv2"}));
    EXPECT_EQ(pair.machine(1).notices.size(), 1u);  // one wait for both names
    EXPECT_EQ(pair.machine(1).noticesHidden, 1);
    EXPECT_EQ(receivers[1].waitingForSaveName, 0);
    EXPECT_TRUE(pair.machine(1).asked.empty());
}

TEST_F(PairTest, ClocksThatDifferOrWrapKeepTheirTimeOuts) {
    pair.machine(0).tickOffset = INT32_MAX - 300;  // wraps a few seconds into the wait
    pair.machine(1).tickOffset = -5000;
    int32_t start = 0;
    pair.run(
        [&] {
            start = linkNow();
            sendOrder(0, 1);
            receivers[0].pump(true);  // the peer is silent: asked after 20 s
        },
        [] {});
    ASSERT_FALSE(pair.machine(0).asked.empty());
    EXPECT_EQ(pair.machine(0).asked[0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_NEAR(double(int32_t(uint32_t(pair.machine(0).askedAt[0]) - uint32_t(start))), 20.0 * TicksPerSecond, 2.0);
}

TEST_F(PairTest, StoppingTheWaitForASilentPeerGoesBackToOnePlayer) {
    pair.run([&] { receivers[0].pump(true); }, [] {});
    // Told, once it stopped, that the link is gone and the game goes on for one.
    EXPECT_EQ(pair.machine(0).asked, (std::vector<std::string>{LinkTestEnvironment::StopWaitingQuestion,
                                                               LinkTestEnvironment::PeerLostNotice}));
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    EXPECT_EQ(pair.machine(0).error, "");
}

// A message of ours that the peer never acknowledges is asked about after the wait's own
// twenty seconds even when nothing else is sent: a per-pass pump asks too.
TEST_F(PairTest, AnUnacknowledgedMessageIsAskedAboutWithoutAnotherSend) {
    int32_t start = 0;
    pair.run(
        [&] {
            pair.faults.dropPercent = 100;  // the peer went quiet
            start = linkNow();
            sendOrder(0, 1);
            while (!gameOptions->link->isLocal() && linkNow() - start < 40 * TicksPerSecond) {
                receivers[0].pump(false);
                platform::yield();
            }
        },
        [] {});
    const auto& asked = pair.machine(0).asked;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_EQ(asked[1], LinkTestEnvironment::PeerLostNotice);
    EXPECT_NEAR(double(pair.machine(0).askedAt[0] - start), 20.5 * TicksPerSecond, TicksPerSecond);
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
}

TEST_F(PairTest, StoppingTheWaitForAnAnswerAcceptsTheRequestAndDropsThePeer) {
    receivers[1].answerPeer = false;
    pair.run(
        [&] {
            sendResult(0);
            receivers[0].pump(false);
            receivers[0].pump(false);
        },
        [&] { receivers[1].pump(true); });
    EXPECT_EQ(receivers[0].answers, std::vector<bool>{true});
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    const auto& asked = pair.machine(0).asked;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_EQ(asked[1], LinkTestEnvironment::PeerLostNotice);
}

TEST_F(PairTest, AnEchoedMessageThatCouldNotBeSentGivesTheLinkUp) {
    pair.machine(0).defaultAnswer = 1;
    pair.faults.dropPercent = 100;  // the cable is out
    pair.run(
        [&] {
            sendOrder(0, 1);
            sendOrder(0, 2);  // the peer never acknowledged the first: the player stops
            receivers[0].pump(false);
        },
        [] {});
    EXPECT_TRUE(lostToOnePlayer(pair.machine(0)));
    // Both actions still took effect here.
    EXPECT_EQ(receivers[0].ids, (std::vector<int>{1, 2}));
}

// A box held open for 30 s on one machine while the other sends. The box's passes run the idle
// tasks, the link's listener among them: every send is acknowledged meanwhile, so its sender is
// never asked during them. Its next sync point waits for the box: it asks after its 20 s, is
// kept waiting, and both go on in step.
TEST_F(PairTest, ABoxHeldOpenStillAcknowledgesAndOnlyTheOthersSyncPointAsksAfterItsTime) {
    const ListeningLink listening;
    constexpr int Orders = 4;
    pair.machine(0).boxHolds = {30 * TicksPerSecond};
    pair.machine(1).answers = {0};  // keep waiting
    int32_t syncFrom = 0;
    pair.run(
        [&] {
            // The box comes up once the other's first order is here; the rest come while it stands.
            while (receivers[0].ids.empty()) {
                receivers[0].pump(false);
                platform::yield();
            }
            linkPrompts.ask("A notice", "OK");
            receivers[0].pump(true);
        },
        [&] {
            for (int k = 1; k <= Orders; ++k) {
                sendOrder(1, k);
                const uint32_t next = ticksFromNow(2 * TicksPerSecond);
                while (!tickReached(next)) {
                    receivers[1].pump(false);
                    platform::yield();
                }
            }
            syncFrom = linkNow();
            receivers[1].pump(true);
        });
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{"A notice"});
    ASSERT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::StopWaitingQuestion});
    EXPECT_NEAR(double(pair.machine(1).askedAt[0] - syncFrom), 20.0 * TicksPerSecond, 2.0);
    std::vector<int> sent;
    for (int k = 1; k <= Orders; ++k) sent.push_back(1 << 16 | k);
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(receivers[m].ids, sent);
        EXPECT_FALSE(lostToOnePlayer(pair.machine(m)));
        EXPECT_EQ(pair.machine(m).error, "");
    }
}

// --- hostile input -------------------------------------------------------------------------------

TEST_F(PairTest, HostileFramesNeitherOverrunNorMoveTheReceiver) {
    pair.run(
        [&] {
            PairedLink* peer = pair.machine(1).link;
            uint32_t next = peer->expectedSequence;
            std::vector<uint8_t> big(200, 'A');
            pair.inject(1, SaveName, big, 1, next, 200);                 // longer than a message
            pair.inject(1, UnitOrder, {1, 2, 3}, 1, next + 100000);       // far ahead
            pair.inject(1, SyncMark, std::vector<uint8_t>(64, 'B'), 1, next);  // unterminated
            pair.inject(1, Yes, {}, 1, next + 1);                         // nobody asked
            pair.inject(1, 4, {}, 1, next + 2);
            receivers[0].pump(true);
        },
        [&] { receivers[1].pump(true); });
    EXPECT_EQ(receivers[1].syncCount, 0);
    EXPECT_EQ(receivers[1].waitingForAnswer, 0);
    EXPECT_EQ(receivers[1].waitingForSaveName, 0);
    EXPECT_TRUE(receivers[1].saved.empty());
    EXPECT_TRUE(receivers[1].applied.empty());
    EXPECT_EQ(pair.machine(1).error, "");
}

// Frames and messages a fake peer sends that no honest one does, and that leave nothing apart:
// each is refused with a line on stderr, and the link goes on; the screen sees none of them.
TEST_F(PairTest, AFakePeersRefusedMessagesAreLoggedAndTheLinkGoesOn) {
    LinkReceiver menu("MainMenu");  // a screen that saves nothing
    bool refusedAll = false;
    std::string log;
    pair.run(
        [&] {
            testing::internal::CaptureStderr();
            PairedLink* peer = pair.machine(1).link;
            const uint32_t next = peer->expectedSequence;
            pair.inject(1, SaveRequest, {}, 1, next);                             // nothing is saved there
            pair.inject(1, SaveName, {'a', '.', 's', 'v', '2', 0}, 1, next + 1);  // nobody asked
            pair.inject(1, Side, {1}, 1, next + 9);                               // ahead of its number
            while (!refusedAll) gameOptions->link->poll();  // hands on to the other machine
            // The next number is still the one expected.
            std::vector<uint8_t> order(UnitOrderSize, 0);
            order[1] = 7;
            pair.inject(1, UnitOrder, order, 1, next + 2);
        },
        [&] {
            menu.pump(false);
            refusedAll = true;
            for (int k = 0; k < 100 && receivers[1].ids.empty(); ++k) {
                receivers[1].pump(false);
                platform::yield();
            }
            log = testing::internal::GetCapturedStderr();
        });
    EXPECT_TRUE(pair.machine(1).notices.empty());  // no wait for a save name
    EXPECT_TRUE(pair.machine(1).asked.empty());
    EXPECT_EQ(receivers[1].ids, std::vector<int>{7});
    EXPECT_FALSE(lostToOnePlayer(pair.machine(1)));
    for (const char* why : {"a save where nothing is saved", "a save name nobody asked for", "was due"})
        EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;
    EXPECT_EQ(pair.machine(1).error, "");
}

// The peer's message that this machine refuses and both would apply, sent on a clean medium or
// one that repeats and delays frames (one that loses the HangUp each time it is sent within the
// second leaves the peer to find out as from any silent machine): this machine says why on
// stderr, tells the peer with HangUp at once (its player sees the lost link) and says so itself.
void expectTheLinkEndedWithAHangUpBothSee(uint8_t type, const std::vector<uint8_t>& sent, const char* why, bool slow) {
    SCOPED_TRACE(testing::Message() << "type " << int(type) << (slow ? ", slow" : ""));
    LinkPair pair(uint32_t(type) + 1);
    if (slow) pair.faults = {0, 30, 0, 20};
    TestReceiver receivers[2];
    std::string log;
    int32_t sentAt = 0, hungUpAt = 0;
    pair.run(
        [&] {
            testing::internal::CaptureStderr();
            while (!gameOptions->link->isLocal()) {
                receivers[0].pump(false);
                platform::yield();
            }
            log = testing::internal::GetCapturedStderr();
        },
        [&] {
            auto* payload = new uint8_t[sent.size() + 1];
            std::copy(sent.begin(), sent.end(), payload);
            sentAt = linkNow();
            gameOptions->link->sendToPeer(type, payload, uint16_t(sent.size()));
            while (!gameOptions->link->isLocal()) {
                receivers[1].pump(false);
                platform::yield();
            }
            hungUpAt = linkNow();
        });
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
    const std::string line = "link: refused from the other player: message type " + std::to_string(type) + ": " + why +
                             "; the link is ended";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The peer heard the HangUp well within 2 s: it was never asked whether to stop waiting for a
    // silent machine, only told the link was lost.
    EXPECT_LT(hungUpAt - sentAt, 2 * TicksPerSecond);
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerFaultNotice});
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_TRUE(receivers[0].applied.empty());
}

// A fixed layout of the wrong length is damage or mischief: a message that both machines apply
// or wait for cannot be followed.
TEST(PeerFaults, AMessageBothMachinesApplyOfTheWrongLengthEndsTheLinkWithAHangUpBothSee) {
    struct Case {
        uint8_t type;
        std::vector<uint8_t> payload;
    } cases[] = {{UnitOrder, {1, 2, 3, 4, 5}}, {TwoPlayerSetup, {1, 2, 3}}, {Side, {}},
                 {RealismChange, {1, 2, 3}}, {CampaignClock, std::vector<uint8_t>(64, 1)},
                 {BattleUnitOrder, {1}}, {MoveUnit, {1, 2, 3, 4}}, {AnswerChoice, {}}};
    for (int slow = 0; slow < 2; ++slow)
        for (const Case& c : cases) expectTheLinkEndedWithAHangUpBothSee(c.type, c.payload, "a payload of the wrong length", slow);
}

// No machine like this one sends a message of a type the catalogue does not give (on the network
// one flipped bit of a frame's type makes one): refused as every other refused message is.
TEST(PeerFaults, AMessageOfNoKnownTypeEndsTheLinkWithAHangUpBothSee) {
    for (uint8_t type : {11, 14, 33, 200}) expectTheLinkEndedWithAHangUpBothSee(type, {1}, "a message of no known type", false);
}

// A request of the wrong length (a screen's result, proposed from the same screen over there):
// its asker waits for the answer, so it gets one at once, in the questions' order: the sync
// point passed, then No. The link goes on.
TEST_F(PairTest, ARequestOfTheWrongLengthIsAnsweredNoAtOnce) {
    receivers[1].awaitOwn = false;
    bool answer = true, answered = false;
    int32_t askedAt = 0, answeredAt = 0;
    std::string log;
    pair.run(
        [&] {
            testing::internal::CaptureStderr();
            while (!answered) {
                receivers[0].pump(false);
                platform::yield();
            }
            log = testing::internal::GetCapturedStderr();
        },
        [&] {
            askedAt = linkNow();
            gameOptions->link->sendToPeer(ScreenResult, frameBytes({1, 0, 0}), 3);
            answer = receivers[1].awaitPeerAnswer();
            answeredAt = linkNow();
            answered = true;
        });
    EXPECT_FALSE(answer);
    EXPECT_LT(answeredAt - askedAt, 2 * TicksPerSecond);
    EXPECT_NE(log.find("message type 9: a payload of the wrong length"), std::string::npos) << log;
    EXPECT_EQ(log.find("the link is ended"), std::string::npos) << log;
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(pair.machine(m).error, "");
        EXPECT_TRUE(pair.machine(m).asked.empty());
        EXPECT_FALSE(lostToOnePlayer(pair.machine(m)));
    }
    EXPECT_TRUE(receivers[0].applied.empty());
}

TEST(SaveNames, OnlyPlainNamesOfThePatternAreAccepted) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"game1.sv2", true},  {"GAME1.SV2", true},   {"x.sv2", true},       {"game1.sav", false},
                 {"..\\x.sv2", false}, {"../x.sv2", false},   {"c:x.sv2", false},    {"a\\b.sv2", false},
                 {".sv2", false},      {"a.b.sv2", false},    {"verylongname.sv2", false},
                 {"", false},          {"a b.sv2", false},    {"*.sv2", false}};
    for (const Case& c : cases) EXPECT_EQ(acceptableSaveName(c.name, "*.sv2"), c.ok) << c.name;
}

// --- one player ----------------------------------------------------------------------------------

class OnePlayer : public ::testing::Test {
protected:
    void SetUp() override { gameOptions = &options; }
    void TearDown() override { gameOptions = nullptr; }
    LinkTestEnvironment env;
    ScriptedPrompts prompts;
    GameOptions options;
    TestReceiver receiver;
};

TEST_F(OnePlayer, EveryMessageIsAppliedOnceInSendingOrderAtThePump) {
    sendOrder(0, 1);
    sendOrder(0, 2);
    EXPECT_TRUE(receiver.ids.empty());
    int32_t before = linkNow();
    receiver.pump(true);  // no sync point waits on the null link
    EXPECT_EQ(linkNow(), before);
    EXPECT_EQ(receiver.ids, (std::vector<int>{1, 2}));
    receiver.pump(false);
    EXPECT_EQ(receiver.ids.size(), 2u);
    EXPECT_EQ(receiver.syncCount, 0);
}

TEST_F(OnePlayer, ARequestIsAgreedAtOnce) {
    sendResult(0);
    receiver.pump(false);
    EXPECT_EQ(receiver.answers, std::vector<bool>{true});
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(OnePlayer, SaveGoesThroughTheEchoOfItsName) {
    prompts.fileChoices = {"mine.sav", ""};
    for (int i = 0; i < 2; ++i) {
        options.link->sendMessage(SaveRequest, nullptr, 0);
        receiver.pump(false);
    }
    EXPECT_EQ(prompts.requesterPatterns, (std::vector<std::string>{"*.sav", "*.sav"}));
    EXPECT_EQ(receiver.saved, std::vector<std::string>{"mine.sav"});
}

TEST_F(OnePlayer, LeavingTwoPlayerKeepsTheNullLink) {
    Link* before = options.link;
    leaveTwoPlayer(&options);
    EXPECT_EQ(options.link, before);
    EXPECT_EQ(options.players, 1);
    receiver.pump(false);  // the echo of HangUp changes nothing
    EXPECT_EQ(receiver.peerGone, 0);
    resetLink(&options);
    EXPECT_EQ(options.link, before);
}

} // namespace
