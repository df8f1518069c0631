// The top-level loop's command line, and the main menu and realism screens' handling of the
// messages that carry their choices, with one player (the null link's echo) and with two
// linked machines.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "framework/files/language.h"
#include "platform/machine.h"
#include "shell/program/game_main.h"
#include "shell/options/game_options.h"
#include "shell/link/link_payloads.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"
#include "tests/shell/link/link_pair.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

namespace {

// The game's own texts in the install directory, loaded now (while "install.dat" is in the
// current directory).
void useEnglishTexts(const std::string& installDirectory) {
    // Reads the whole English text source from the source tree, builds a language file from it and
    // writes that file into the given install directory, so questions and notices read as the
    // game's real wording.
    std::ifstream in(MRK_SOURCE_DIR "/data/texts/english.txt", std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes = buildLanguageFile(parseLanguageSource(source));
    std::ofstream(installDirectory + "dbdata/language.ENG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The reset drops any language already loaded, and the getString call that follows forces the
    // new file to load at once rather than at first use on some later screen.
    resetLanguageForTest();
    getString(texts::Ok);
}

// --- command line ------------------------------------------------------------------------------

TEST(CommandLineSwitches, SignAndLetterChooseTheDirectStart) {
    // Each case lists the arguments after the program name, whether a direct start is expected,
    // and its mode: b gives mode 1 and c gives mode 0. A bare letter, a lone sign, or "//b" (whose
    // second character is not a letter) starts nothing, and an unknown "-x" leaves later switches
    // free to act.
    struct Case {
        std::vector<const char*> args;
        bool direct;
        uint8_t mode;
    } cases[] = {
        {{}, false, 0},
        {{"-b"}, true, 1},
        {{"/B"}, true, 1},
        {{"-battle"}, true, 1},  // only the second character counts
        {{"/c"}, true, 0},
        {{"-C"}, true, 0},
        {{"-c", "/b"}, true, 1},  // a later switch wins
        {{"-b", "-c"}, true, 0},
        {{"b"}, false, 0},
        {{"-"}, false, 0},
        {{"/"}, false, 0},
        {{"-x", "c", "//b"}, false, 0},
        {{"-x", "-b"}, true, 1},
    };
    for (const Case& c : cases) {
        // argv[0] is a program name as on a real command line, so the switches under test begin at
        // index 1.
        std::vector<const char*> argv{"mrk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine line = parseCommandLine(int(argv.size()), argv.data());
        std::string trace;
        for (const char* a : c.args) trace += std::string(a) + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(line.directStart, c.direct);
        EXPECT_EQ(line.directMode, c.mode);
    }
}

// --- one player ----------------------------------------------------------------------------------

InputEvent click(int buttons = 1) {
    // A press with the given button mask and the pointer inside the widget; in the realism cases
    // below, 1 acts as left, 2 as right and 3 as both.
    InputEvent e;
    e.buttons = int16_t(buttons);
    e.inside = 1;
    return e;
}

// One machine with no peer: whatever is sent on options.link comes back to this same machine and
// takes effect only at the screen's next pump.
class OnePlayerFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        gameOptions = &options;
        // Records each notice's message instead of showing it, and returns 0 to the caller.
        frontEndNotice = [](Dialog*, const char* message, const char*) {
            notices.push_back(message);
            return 0;
        };
        notices.clear();
    }
    // Restores the default notice hook and clears the global options pointer, so no later test
    // reaches this fixture's options after they are destroyed.
    void TearDown() override {
        resetFrontEndNotice();
        gameOptions = nullptr;
    }
    // Static, because the hook is a lambda without captures and can reach only static or global
    // data.
    static std::vector<std::string> notices;
    LinkTestEnvironment env;
    ScriptedPrompts prompts;
    GameOptions options;
};
std::vector<std::string> OnePlayerFrontEnd::notices;

TEST_F(OnePlayerFrontEnd, TheSideButtonSwitchesSidesAtTheNextPumpAndSaysSo) {
    MainMenu menu;
    InputEvent e = click();
    menu.child(MainMenuSide)->handleEvent(&e, &menu);
    EXPECT_EQ(options.ownSide, 1);  // not before the message is applied
    menu.pump(false);
    EXPECT_EQ(options.ownSide, 2);
    // The message applied at the pump also pins the menu and marks the side button to be redrawn
    // with the new side.
    EXPECT_TRUE(menu.pinned);
    EXPECT_TRUE(menu.child(MainMenuSide)->needsRedraw());
    // A second click switches back to side 1, and switching sides never closes the menu.
    e = click();
    menu.child(MainMenuSide)->handleEvent(&e, &menu);
    menu.pump(false);
    EXPECT_EQ(options.ownSide, 1);
    EXPECT_FALSE(menu.closing());
}

TEST_F(OnePlayerFrontEnd, AChoiceClosesTheMenuWithItsResultAndModeWithoutAQuestion) {
    struct Case {
        int32_t choice;
        uint8_t mode;
    } cases[] = {{MainMenuNewGame, 0}, {MainMenuNewGame, 1}, {MainMenuLoad, 1}};
    for (const Case& c : cases) {
        // Starting each case from the other mode proves that the mode check below is set by the
        // message.
        options.mode = uint8_t(1 - c.mode);
        MainMenu menu;
        options.link->sendMessage(ScreenResult, encodeMainMenuResult(c.choice, c.mode), MainMenuResultSize);
        menu.pump(false);
        EXPECT_TRUE(menu.closing());
        EXPECT_EQ(menu.result, c.choice);
        EXPECT_EQ(options.mode, c.mode);
    }
    // With one player no agreement is sought, so nothing is asked and no notice is given.
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(OnePlayerFrontEnd, TheLoadButtonKeepsTheModeAndAForeignResultIsIgnored) {
    options.mode = 1;
    MainMenu menu;
    // A 4-byte result belongs to another screen.
    options.link->sendMessage(ScreenResult, encodeScreenResult(0), ScreenResultSize);
    menu.pump(false);
    EXPECT_FALSE(menu.closing());
    InputEvent e = click();
    // The click only queues a message; the result appears after the pump, and the mode set before
    // the click stays 1.
    menu.child(MainMenuLoadGame)->handleEvent(&e, &menu);
    menu.pump(false);
    EXPECT_EQ(menu.result, MainMenuLoad);
    EXPECT_EQ(options.mode, 1);
}

TEST_F(OnePlayerFrontEnd, ASideOtherThanOneOrTwoChangesNothing) {
    MainMenu menu;
    // Side 3 is neither side, so ownSide keeps its starting 1 and the menu is not pinned.
    options.link->sendMessage(Side, new uint8_t[1]{3}, SideSize);
    menu.pump(false);
    EXPECT_EQ(options.ownSide, 1);
    EXPECT_FALSE(menu.pinned);
}

// A result no button of the screen gives is dropped alike on both machines (the sender's own
// echo the same way): nothing closes and nobody is asked.
TEST_F(OnePlayerFrontEnd, AResultNoButtonGivesIsDropped) {
    MainMenu menu;
    // Choice 7 is no button of the main menu.
    options.link->sendMessage(ScreenResult, encodeMainMenuResult(7, 0), MainMenuResultSize);
    menu.pump(false);
    EXPECT_FALSE(menu.closing());
    CampaignRealismScreen realism;
    // Result 5 is neither the realism screen's start result nor its back result.
    options.link->sendMessage(ScreenResult, encodeScreenResult(5), ScreenResultSize);
    realism.pump(false);
    EXPECT_FALSE(realism.closing());
    EXPECT_TRUE(prompts.asked.empty());
}

// Levels run 0 to 4 and wrap: a left press (1) on 4 gives 0, a right press (2) on 0 gives 4, both
// buttons (3) act as right (2 goes to 1), and a mask of 4 leaves level 2 as it was.
TEST(RealismClicks, LeftRaisesRightLowersBothCountAsRight) {
    struct Case {
        uint8_t level;
        int buttons;
        uint8_t expected;
    } cases[] = {{0, 1, 1}, {3, 1, 4}, {4, 1, 0}, {4, 2, 3}, {0, 2, 4}, {2, 3, 1}, {0, 3, 4}, {2, 4, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(clickedLevel(c.level, c.buttons), c.expected) << int(c.level) << " " << c.buttons;
}

TEST_F(OnePlayerFrontEnd, TheCampaignFormShowsAllNineSettingsAndTheBattleFormSix) {
    CampaignRealismScreen campaign;
    for (int k = 0; k < RealismSettingCount; ++k) {
        ASSERT_NE(campaign.settingWidget(k), nullptr) << k;
        EXPECT_EQ(static_cast<SettingButton*>(campaign.settingWidget(k))->index, k);
    }
    // The campaign form has 20 children, and the battle form below has three fewer, one for each
    // of the settings 0, 3 and 8 that it leaves out.
    EXPECT_EQ(campaign.childCount(), 20);
    BattleRealismScreen battle;
    EXPECT_EQ(battle.childCount(), 17);
    // The six settings shown keep their grid places, with columns at x 18, 206 and 386 and rows at
    // y 13, 133 and 253; setting 6, for example, is first in the third row.
    const std::map<int, Point> shown = {{1, {206, 13}}, {2, {386, 13}}, {4, {206, 133}},
                                        {5, {386, 133}}, {6, {18, 253}}, {7, {206, 253}}};
    for (int k = 0; k < RealismSettingCount; ++k) {
        Widget* w = battle.settingWidget(k);
        auto it = shown.find(k);
        if (it == shown.end()) {
            EXPECT_EQ(w, nullptr) << k;
            continue;
        }
        ASSERT_NE(w, nullptr) << k;
        EXPECT_EQ(Point(w->x, w->y), it->second) << k;
    }
}

TEST_F(OnePlayerFrontEnd, ASettingChangesAtThePumpAndAPresetSetsAllNineInTheBattleFormToo) {
    BattleRealismScreen screen;
    options.realism[RealismPace].set(4);
    InputEvent e = click();
    screen.settingWidget(RealismPace)->handleEvent(&e, &screen);
    // The click only queues the change, so the level is still 4 until the pump.
    EXPECT_EQ(options.realism[RealismPace].value(), 4);
    screen.pump(false);
    // A left press on level 4 wraps to 0, as clickedLevel(4, 1) gives.
    EXPECT_EQ(options.realism[RealismPace].value(), 0);
    EXPECT_TRUE(screen.pinned);

    // Preset RealismFirstPreset + 3 sets level 3 on all nine settings, including those the battle
    // form does not show.
    e = click(2);
    screen.child(RealismFirstPreset + 3)->handleEvent(&e, &screen);
    screen.pump(false);
    for (int k = 0; k < RealismSettingCount; ++k) EXPECT_EQ(options.realism[k].value(), 3) << k;
    EXPECT_TRUE(screen.settingWidget(RealismCommand)->needsRedraw());
}

TEST_F(OnePlayerFrontEnd, ARealismChangeOutOfRangeIsDropped) {
    CampaignRealismScreen screen;
    // The first change names setting 10, past the nine; the second gives level 5, above the top
    // level of 4; the third names setting 9, one past the last index, 8.
    options.link->sendMessage(RealismChange, new uint8_t[2]{10, 2}, RealismChangeSize);
    options.link->sendMessage(RealismChange, new uint8_t[2]{3, 5}, RealismChangeSize);
    options.link->sendMessage(RealismChange, new uint8_t[2]{9, 7}, RealismChangeSize);
    screen.pump(false);
    for (int k = 0; k < RealismSettingCount; ++k) EXPECT_EQ(options.realism[k].value(), 0) << k;
    EXPECT_FALSE(screen.pinned);
}

TEST_F(OnePlayerFrontEnd, StartAndBackCloseTheRealismScreenWithTheirResult) {
    for (int32_t code : {RealismStartResult, RealismBackResult}) {
        CampaignRealismScreen screen;
        // A main-menu result (with a mode) is not this screen's.
        options.link->sendMessage(ScreenResult, encodeMainMenuResult(0, 1), MainMenuResultSize);
        screen.pump(false);
        EXPECT_FALSE(screen.closing());
        // Each code, start and then back, must close the screen with that same code as its result.
        options.link->sendMessage(ScreenResult, encodeScreenResult(code), ScreenResultSize);
        screen.pump(false);
        EXPECT_TRUE(screen.closing());
        EXPECT_EQ(screen.result, code);
    }
}

// --- two players ---------------------------------------------------------------------------------

// Notices of each machine of a pair.
std::vector<std::string> pairNotices[2];

// Two linked machines run by LinkPair. The English texts go into the pair's install directory so
// that questions can be compared with their real wording, and each machine's notices are kept
// apart.
class TwoPlayerFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        useEnglishTexts(pair.installDirectory());
        for (auto& n : pairNotices) n.clear();
        frontEndNotice = [](Dialog*, const char* message, const char*) {
            // The hook is one global shared by both machines, so LinkPair::current() chooses the
            // list of the machine that is running now.
            pairNotices[LinkPair::current()].push_back(message);
            return 0;
        };
    }
    void TearDown() override { resetFrontEndNotice(); }
    LinkPair pair;
};

// Pumps until the screen closes or the machine has been asked a question.
template <class Screen>
void pumpUntilAskedOrClosed(Screen& screen, PairedMachine& machine) {
    // Stops as soon as a question is recorded, so the machine is not pumped past it, and yields
    // between passes so the other machine can progress.
    while (!screen.closing() && machine.asked.empty()) {
        screen.pump(false);
        platform::yield();
    }
}

TEST_F(TwoPlayerFrontEnd, AChoiceNeedsTheOtherPlayersAgreement) {
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // Each answer gets a fresh pair, with its own texts and cleared notices, so the two rounds
        // cannot affect each other.
        LinkPair p;
        useEnglishTexts(p.installDirectory());
        for (auto& n : pairNotices) n.clear();
        // Machine 1's scripted answer: 0 agrees, which must close both menus with result 0 and
        // mode 1; 1 refuses, which leaves both open with mode 0 and gives machine 0 the refusal
        // notice.
        p.machine(1).answers = {answer};
        bool closed[2] = {};
        int32_t results[2] = {};
        uint8_t modes[2] = {};
        p.run(
            [&] {
                MainMenu menu;
                gameOptions->link->sendMessage(ScreenResult, encodeMainMenuResult(0, 1), MainMenuResultSize);
                menu.pump(false);
                // A single pump is enough on machine 0: the expectations show that this pump
                // returns only after machine 1 has answered.
                closed[0] = menu.closing();
                results[0] = menu.result;
                modes[0] = gameOptions->mode;
            },
            [&] {
                MainMenu menu;
                pumpUntilAskedOrClosed(menu, p.machine(1));
                closed[1] = menu.closing();
                results[1] = menu.result;
                modes[1] = gameOptions->mode;
            });
        EXPECT_EQ(p.machine(0).error, "");
        EXPECT_EQ(p.machine(1).error, "");
        ASSERT_EQ(p.machine(1).asked.size(), 1u);
        EXPECT_EQ(p.machine(1).asked[0], "The other player wishes to fight a single battle. Do you agree?");
        EXPECT_TRUE(p.machine(0).asked.empty());
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(closed[m], answer == 0) << m;
            if (answer == 0) {
                EXPECT_EQ(results[m], 0);
                EXPECT_EQ(modes[m], 1);
            } else {
                EXPECT_EQ(modes[m], 0);
            }
        }
        EXPECT_EQ(pairNotices[0], answer == 0 ? std::vector<std::string>{}
                                              : std::vector<std::string>{"The other player has refused."});
        EXPECT_TRUE(pairNotices[1].empty());
    }
}

// A fake peer's choice that no button of the menu gives: its asker waits to hear, so it is
// refused with a line on stderr and answered no at once, in the questions' order (the sync point
// passed first). The menu stays open, nobody here is asked, and the link goes on.
TEST_F(TwoPlayerFrontEnd, AFakePeersChoiceTheMenuDoesNotHaveIsAnsweredNoAtOnce) {
    // Both payloads have five bytes, the last holding the mode; the first gives choice 7 and the
    // second gives mode 2.
    const std::vector<uint8_t> choices[] = {{7, 0, 0, 0, 0}, {0, 0, 0, 0, 2}};  // no such choice, no such mode
    for (const std::vector<uint8_t>& choice : choices) {
        SCOPED_TRACE(int(choice[0]));
        LinkPair p;
        useEnglishTexts(p.installDirectory());
        // closed and answer start true, so the test passes only if the run sets both to false.
        bool closed = true, answered = false, answer = true;
        int32_t askedAt = 0, answeredAt = 0;
        std::string log;
        p.run(
            [&] {
                MainMenu menu;
                // Stderr is captured before the first pump so that the refusal line is caught.
                testing::internal::CaptureStderr();
                // Machine 0 keeps pumping until machine 1 sets answered; the two closures share
                // these locals.
                while (!answered) {
                    menu.pump(false);
                    platform::yield();
                }
                closed = menu.closing();
                log = testing::internal::GetCapturedStderr();
            },
            [&] {
                MainMenu menu;
                auto* payload = new uint8_t[MainMenuResultSize];
                std::copy(choice.begin(), choice.end(), payload);
                askedAt = linkNow();
                // Machine 1 plays the fake peer: it sends the choice with sendToPeer and then
                // awaits the answer through its own menu.
                gameOptions->link->sendToPeer(ScreenResult, payload, MainMenuResultSize);
                answer = menu.awaitPeerAnswer();
                answeredAt = linkNow();
                answered = true;
            });
        EXPECT_FALSE(closed);
        EXPECT_FALSE(answer);
        // Less than two seconds of link ticks between asking and the answer shows the no came at
        // once, not after a wait ran out.
        EXPECT_LT(answeredAt - askedAt, 2 * TicksPerSecond);
        EXPECT_NE(log.find("a choice the menu does not have"), std::string::npos) << log;
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(p.machine(m).error, "");
            EXPECT_TRUE(p.machine(m).asked.empty());
            EXPECT_EQ(p.machine(m).options.players, 2);
        }
    }
}

// A set-up, side or realism change that no machine like this one sends (out of range, or of the
// wrong length) would leave the two machines apart: it is refused with a line on stderr, the
// peer is told at once with HangUp, and each player hears why the game goes on alone.
TEST_F(TwoPlayerFrontEnd, AFakePeersSetUpOutOfRangeEndsTheLinkWithAHangUpBothSee) {
    // In these cases a TwoPlayerSetup payload has twelve bytes with the side in the first byte;
    // the cases put side 3 there, or level 5 in byte 6, or send only eleven bytes. A RealismChange
    // is a setting and a level.
    struct Case {
        const char* what;
        bool realismScreen;
        uint8_t type;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"a side 3", false, TwoPlayerSetup, {3, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a level 5", false, TwoPlayerSetup, {1, 1, 0, 1, 1, 1, 5, 1, 1, 1, 1, 1}},
        {"a set-up of 11 bytes", false, TwoPlayerSetup, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"a side swap from side 0", false, Side, {0}},
        {"setting 10", true, RealismChange, {10, 1}},
        {"a level 5 change", true, RealismChange, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkPair p;
        useEnglishTexts(p.installDirectory());
        // The machines start on opposite sides, so the check after the run can show that machine 0
        // applied nothing.
        p.machine(0).options.ownSide = 2;
        p.machine(1).options.ownSide = 1;
        int32_t sentAt = 0, lostAt = 0;
        std::string log;
        // Both on the screen that applies the message, each pumping until it is alone.
        auto onScreen = [&](const std::function<void(LinkReceiver&)>& body) {
            if (c.realismScreen) {
                CampaignRealismScreen screen;
                body(screen);
            } else {
                MainMenu menu;
                body(menu);
            }
        };
        // The hang-up shows as the link turning local, so each machine pumps until then.
        auto untilAlone = [](LinkReceiver& screen) {
            while (!gameOptions->link->isLocal()) {
                screen.pump(false);
                platform::yield();
            }
        };
        p.run(
            [&] {
                onScreen([&](LinkReceiver& screen) {
                    testing::internal::CaptureStderr();
                    untilAlone(screen);
                    log = testing::internal::GetCapturedStderr();
                });
            },
            [&] {
                onScreen([&](LinkReceiver& screen) {
                    auto* payload = new uint8_t[c.payload.size()];
                    std::copy(c.payload.begin(), c.payload.end(), payload);
                    // Link ticks around the send measure how soon machine 1 is left alone.
                    sentAt = linkNow();
                    gameOptions->link->sendToPeer(c.type, payload, uint16_t(c.payload.size()));
                    untilAlone(screen);
                    lostAt = linkNow();
                });
            });
        EXPECT_EQ(p.machine(0).error, "");
        EXPECT_EQ(p.machine(1).error, "");
        EXPECT_NE(log.find("; the link is ended"), std::string::npos) << log;
        EXPECT_LT(lostAt - sentAt, 2 * TicksPerSecond);
        // Machine 0 got the bad message and is told of a peer fault; machine 1, which sent it, is
        // told the link was lost.
        EXPECT_EQ(p.machine(0).asked, std::vector<std::string>{getString(texts::PeerFault)});
        EXPECT_EQ(p.machine(1).asked, std::vector<std::string>{getString(texts::LinkLost)});
        // Nothing of it was applied here.
        EXPECT_EQ(p.machine(0).options.ownSide, 2);
        for (int k = 0; k < RealismSettingCount; ++k)
            EXPECT_EQ(p.machine(0).options.realism[k].value(), p.machine(1).options.realism[k].value()) << k;
    }
}

TEST_F(TwoPlayerFrontEnd, TheSetUpGivesOppositeSidesTheMastersSettingsAndAlikeGenerators) {
    pair.machine(0).options.realism[2].set(4);
    pair.machine(0).options.ownSide = 2;
    pair.run(
        [&] {
            MainMenu menu;
            // The set-up is built from the master's options and the seed 4242, and it carries the
            // master's realism settings and the generators' seed.
            gameOptions->link->sendMessage(TwoPlayerSetup,
                                           encodeTwoPlayerSetup(twoPlayerSetupFrom(gameOptions, 4242)),
                                           TwoPlayerSetupSize);
            menu.pump(false);
            // The side button then swaps the sides on both machines.
            gameOptions->link->sendMessage(Side, encodeSide(gameOptions->ownSide), SideSize);
            menu.pump(false);
        },
        [&] {
            MainMenu menu;
            menu.pump(false);
        });
    GameOptions& a = pair.machine(0).options;
    GameOptions& b = pair.machine(1).options;
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
    EXPECT_EQ(a.ownSide, 1);
    EXPECT_EQ(b.ownSide, 2);
    for (int k = 0; k < RealismSettingCount; ++k) EXPECT_EQ(b.realism[k].value(), a.realism[k].value()) << k;
    EXPECT_EQ(b.realism[2].value(), 4);
    // The generators on both machines give the same first eight numbers, so both were seeded alike
    // from the set-up.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a.random1.next(), b.random1.next());
        EXPECT_EQ(a.random2.next(), b.random2.next());
    }
}

TEST_F(TwoPlayerFrontEnd, RealismChangesShowOnBothAndStartingNeedsTheOtherPlayer) {
    pair.machine(0).answers = {0};  // the master agrees to the peer's start
    bool closed[2] = {};
    uint8_t levels[2][RealismSettingCount] = {};
    pair.run(
        [&] {
            CampaignRealismScreen screen;
            InputEvent e = click();
            // Machine 0 changes one setting while machine 1 picks preset 2, so both machines'
            // changes must end up alike on each.
            screen.settingWidget(RealismVictory)->handleEvent(&e, &screen);
            screen.pump(true);
            pumpUntilAskedOrClosed(screen, pair.machine(0));
            closed[0] = screen.closing();
            for (int k = 0; k < RealismSettingCount; ++k) levels[0][k] = gameOptions->realism[k].value();
        },
        [&] {
            CampaignRealismScreen screen;
            InputEvent e = click();
            screen.child(RealismFirstPreset + 2)->handleEvent(&e, &screen);
            screen.pump(true);  // both changes are applied on both machines by here
            // Machine 1 asks to start, which puts the question to machine 0; its scripted 0
            // agrees, so both screens close.
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(RealismStartResult), ScreenResultSize);
            screen.pump(false);
            closed[1] = screen.closing();
            for (int k = 0; k < RealismSettingCount; ++k) levels[1][k] = gameOptions->realism[k].value();
        });
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
    EXPECT_EQ(pair.machine(0).asked,
              std::vector<std::string>{"The other player is ready to begin. Do you agree?"});
    EXPECT_TRUE(closed[0]);
    EXPECT_TRUE(closed[1]);
    for (int k = 0; k < RealismSettingCount; ++k) EXPECT_EQ(levels[0][k], levels[1][k]) << k;
}

// The peer's machine is gone while this player starts the game: one question, then the peer
// is given up at once with the notice, and the start stands.
TEST_F(TwoPlayerFrontEnd, StoppingTheWaitForADeadPeerAsksOnceAndGivesItUpWithTheNotice) {
    bool closed = false;
    // Starting at 99 shows that the result was set by the screen.
    int32_t result = 99;
    int32_t start = 0, end = 0;
    pair.run(
        [&] {
            CampaignRealismScreen screen;
            // From here on every message is dropped, so the peer seems gone while the start is
            // sent.
            pair.faults.dropPercent = 100;
            start = linkNow();
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(RealismStartResult), ScreenResultSize);
            // At most three passes, so a screen that kept waiting would fail the closed check
            // instead of hanging the test.
            for (int pass = 0; pass < 3 && !screen.closing(); ++pass) screen.pump(false);
            end = linkNow();
            closed = screen.closing();
            result = screen.result;
        },
        [&] { CampaignRealismScreen screen; });
    const PairedMachine& m = pair.machine(0);
    EXPECT_EQ(m.error, "");
    // The game's own texts, whose first lines are the link tests' texts.
    ASSERT_EQ(m.asked.size(), 2u);
    // rfind at position 0 returning 0 means the question starts with the given text.
    EXPECT_EQ(m.asked[0].rfind(LinkTestEnvironment::StopWaitingQuestion, 0), 0u) << m.asked[0];
    EXPECT_EQ(m.asked[1].rfind(LinkTestEnvironment::PeerLostNotice, 0), 0u) << m.asked[1];
    EXPECT_EQ(m.askedAt[1], m.askedAt[0]);  // no second wait between the answer and the notice
    // The whole stop, from the start message to giving up the peer, stays within 21 seconds of
    // link ticks.
    EXPECT_LE(end - start, 21 * TicksPerSecond);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, RealismStartResult);
    EXPECT_EQ(m.options.players, 1);
    EXPECT_TRUE(m.options.link->isLocal());
}

} // namespace
