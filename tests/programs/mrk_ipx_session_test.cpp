// Two game programs on one IPX network: two `mrk` processes, headless on the real clock, whose
// network cards are UDP ports of a range chosen for this run. Both ask for a second player over
// the network and find each other; the greater node becomes master and gives the other the
// other side. From there their menus run in lockstep: one asks for a battle, the other agrees,
// both set their realism together, both go back, and each quits in turn.
#include <gtest/gtest.h>

#include <string>

#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;

// The realism screen's clock shows the time of day, which may move between the two pictures.
const Area RealismClock{129, 372, 129, 107};

// Each step waits for the other program's picture of the step before, then for a pixel that
// only the screen it must show has: what comes over the network is drawn however slow the
// machine, and a wait that stays is only for this program's own click or key (the kind of
// link is chosen once its question is up). A minute at the
// most each; an await that gives up says so on stderr.
//
// Both: the two-player button, N for the network; the second greets once the first searches,
// and the link is made at once. The second (the greater node) keeps the Union and gives the
// first the Confederacy. The pointer goes to one place before each picture (through another,
// so that both show the same hint).
// First: asks for a battle, puts every setting at level 4, asks to go back, then quits.
#define MENU "await pixel 593 96 96928e 60000\n"          // the second figure of "Two Players"
#define CONFEDERACY "await pixel 570 185 182861 60000\n"   // the side button's flag
#define REALISM "await pixel 75 69 b2a68a 60000\n"         // the battle's realism screen
#define ALL_AT_4 "await pixel 298 323 cf9e2c 60000\n"      // Command's fifth star
#define BOX "await pixel 320 238 f7ebcf 60000\n"           // a box in the middle of the screen
const char* const FirstScript =
    "wait 500\nshot start\n"
    "click 578 100\n" BOX "key N\nwait 200\nshot searching\n"
    "await {other}/menu.png\n" CONFEDERACY "move 300 200\nwait 200\nshot menu\n"
    "click 578 424\nwait 300\nkey Enter\nwait 200\nshot proposed\n"          // a new battle, agreed
    "await {other}/asked.png\n" REALISM "shot realism\n"                        // agreed there too
    "click 578 334\nwait 400\n" ALL_AT_4 "move 580 450\nwait 200\nmove 300 200\nwait 400\nshot preset\n"
    "await {other}/preset.png\nclick 64 425\nwait 300\nkey Enter\nwait 200\nshot proposedback\n"
    "await {other}/askedback.png\n" MENU "move 300 200\nwait 200\nshot back\n"
    "await {other}/back.png\nclick 64 425\nwait 300\nshot quitting\nkey Enter\n"  // quit, agreed
    "wait 500\n";
// Second: agrees to the battle and to going back, is told the other player left, then quits.
const char* const SecondScript =
    "wait 500\nshot start\n"
    "await {other}/searching.png\nclick 578 100\n" BOX "key N\n" MENU
    "move 300 200\nwait 200\nshot menu\n"
    "await {other}/proposed.png\n" BOX "shot asked\nkey Enter\n"            // the battle
    "await {other}/preset.png\n" ALL_AT_4 "move 580 450\nwait 200\nmove 300 200\nwait 400\nshot preset\n"
    "await {other}/proposedback.png\n" BOX "shot askedback\nkey Enter\n"    // going back
    MENU "move 300 200\nwait 200\nshot back\n"
    "await {other}/quitting.png\n" BOX "shot lost\nkey Enter\n"              // the lost player's notice
    "wait 300\nclick 64 425\nwait 300\nkey Enter\n"                         // quit, agreed
    "wait 500\n";
#undef MENU
#undef CONFEDERACY
#undef REALISM
#undef ALL_AT_4
#undef BOX

class MrkIpxSession : public TwoPrograms {};

TEST_F(MrkIpxSession, TwoProgramsMeetOnTheNetworkAndKeepTheirMenusInStep) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    uint16_t port = freeports::udpRange(2);
    ASSERT_NE(port, 0);
    std::vector<std::string> settings = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none",
                                         "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"};
    int status[2];
    ASSERT_TRUE(play(FirstScript, SecondScript, settings, settings, status));

    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], 0) << m;
        EXPECT_EQ(output(m), "") << m;
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << m << errors(m);
        // Both left the realism screen with the first machine's settings.
        EXPECT_NE(ini(m).find("Realism=4,4,4,4,4,4,4,4,4"), std::string::npos) << m << ": " << ini(m);
        for (const char* name : {"start", "menu", "preset", "back"}) ASSERT_FALSE(shot(m, name).empty()) << m << name;
    }
    for (const char* name : {"asked", "askedback", "lost"}) EXPECT_FALSE(shot(1, name).empty()) << name;
    EXPECT_FALSE(shot(0, "realism").empty());

    EXPECT_EQ(shot(0, "start"), shot(1, "start"));
    // Linked: the players hold opposite sides and nothing else differs, before and after the
    // realism screen.
    for (const char* name : {"menu", "back"}) {
        ScreenDifference d = compareScreens(shot(0, name), shot(1, name), SideButton);
        EXPECT_GT(d.inside, 0) << name;
        EXPECT_EQ(d.elsewhere, 0) << name;
    }
    // Linked, the first shows two players.
    EXPECT_GT(compareScreens(shot(0, "menu"), shot(0, "start"), PlayersButton).inside, 1000);
    // The second machine's question came while both menus were still up.
    EXPECT_GT(compareScreens(shot(1, "asked"), shot(1, "menu"), SideButton).elsewhere, 0);
    // Both show the same realism screen, every setting changed by the first machine's click
    // (wherever the pointer stood).
    const std::vector<Area> pointers = {pointerAt(578, 424), pointerAt(300, 200)};
    EXPECT_GT(compareScreens(shot(0, "realism"), shot(0, "preset"), RealismClock, pointers).elsewhere, 1000);
    EXPECT_GT(compareScreens(shot(0, "preset"), shot(0, "menu"), RealismClock).elsewhere, 0);
    EXPECT_EQ(compareScreens(shot(0, "preset"), shot(1, "preset"), RealismClock).elsewhere, 0);
}

} // namespace
