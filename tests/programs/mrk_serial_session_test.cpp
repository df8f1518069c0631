// Two game programs joined by a serial cable or by modems: two `mrk` processes, headless on the
// real clock. By cable, COM1 of one listens on a loopback port and COM1 of the other connects
// to it; by modem, COM2 of one answers calls on a loopback port and the other dials a number.
// Each player asks for a second player and fills in the forms; the handshake makes one of
// them master, and the master's set-up gives the other the other side.
//
// The second program starts once the first shows its menu: started at the same instant, both
// timer counts would agree when they first hear each other and the handshake could choose
// nobody.
#include <gtest/gtest.h>

#include <string>

#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;

// The two-player button, Enter for the first kind (serial cable), OK on the port form once
// the other is at its form too; then the link is made as soon as the second port opens. Both
// scripts end at the linked menu, where the programs wait until the script limit ends them.
// Each waits to see its own linked menu: the second figure of "Two Players", a pixel no other
// screen of the way shows (a minute at the most; an await that gives up says so on stderr).
#define LINKED_MENU "await pixel 593 96 96928e 60000\n"
// The second also waits for the side the first (the master) gives it: the Confederacy's flag.
#define GIVEN_SIDE "await pixel 570 185 182861 60000\n"
const char* const ListeningCable =
    "wait 500\nshot start\n"
    "click 578 100\nwait 400\nkey Enter\nwait 400\nshot form\n"
    "await {other}/form.png\nclick 256 294\nwait 700\nshot calling\n"   // listening from here
    "await {other}/menu.png\n" LINKED_MENU "wait 300\nshot menu\n";
const char* const ConnectingCable =
    "wait 500\nshot start\n"
    "click 578 100\nwait 400\nkey Enter\nwait 400\nshot form\n"
    "await {other}/calling.png\nclick 256 294\n" LINKED_MENU GIVEN_SIDE "wait 300\nshot menu\n";

// The second kind (Esc) is the modem; OK on the port form, then Answer, or a number and Dial
// on the modem form. Each modem is reset for three and a half seconds before it answers or
// dials, so the caller dials a second after the other began: its call comes once the other
// waits for calls. The pointer goes to one place before the last picture.
const char* const AnswerSession =
    "wait 500\nshot start\n"
    "click 578 100\nwait 400\nkey Esc\nwait 400\nclick 256 294\nwait 600\n"
    "click 320 283\nwait 1000\nshot answering\n"
    "await {other}/menu.png\n" LINKED_MENU "move 300 200\nwait 300\nshot menu\n";
const char* const DialSession =
    "wait 500\nshot start\n"
    "click 578 100\nwait 400\nkey Esc\nwait 400\nclick 256 294\nwait 600\n"
    "click 400 215\ntext \"5551234\"\nwait 300\n"
    "await {other}/answering.png\nclick 224 283\n" LINKED_MENU GIVEN_SIDE
    "move 300 200\nwait 300\nshot menu\n";

class MrkSerialSession : public TwoPrograms {
protected:
    // Runs the two, the second once the first shows its menu; the exit status of each.
    void runBoth(const char* first, const char* second, const std::string& com1First, const std::string& com1Second,
                 const std::string& com2, int statuses[2]) {
        const std::vector<std::string> settings[2] = {
            {"MRK_SCRIPT_LIMIT=1", "MRK_COM1=" + com1First, "MRK_COM2=" + com2, "MRK_IPX=none"},
            {"MRK_SCRIPT_LIMIT=1", "MRK_COM1=" + com1Second, "MRK_COM2=" + com2, "MRK_IPX=none"}};
        ASSERT_TRUE(play(first, second, settings[0], settings[1], statuses));
    }
};

TEST_F(MrkSerialSession, TwoProgramsConnectByCableAndTakeOppositeSides) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    std::string endpoint = "127.0.0.1:" + std::to_string(freeports::tcp());
    int status[2];
    runBoth(ListeningCable, ConnectingCable, "listen:" + endpoint, "connect:" + endpoint, "none", status);
    // Both scripts ran out with the programs still waiting at the main menu.
    EXPECT_EQ(status[0], 3);
    EXPECT_EQ(status[1], 3);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(output(m), "") << m;
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << m << errors(m);
        EXPECT_NE(ini(m).find("CommPort=1"), std::string::npos) << m;
        EXPECT_NE(ini(m).find("BaudRate=9600"), std::string::npos) << m;
        ASSERT_FALSE(shot(m, "menu").empty()) << m;
    }
    // The same menu on both at first; once linked, the players hold opposite sides and
    // nothing else differs.
    EXPECT_EQ(shot(0, "start"), shot(1, "start"));
    ScreenDifference d = compareScreens(shot(0, "menu"), shot(1, "menu"), SideButton);
    EXPECT_GT(d.inside, 0);
    EXPECT_EQ(d.elsewhere, 0);
    // Linked, the first shows two players.
    EXPECT_GT(compareScreens(shot(0, "menu"), shot(0, "start"), PlayersButton).inside, 1000);
}

TEST_F(MrkSerialSession, TwoProgramsConnectByModemAndTakeOppositeSides) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    // A number of digits dials the modem's own endpoint: both name the answering one.
    std::string modem = "modem:127.0.0.1:" + std::to_string(freeports::tcp());
    int status[2];
    runBoth(AnswerSession, DialSession, "none", "none", modem, status);
    EXPECT_EQ(status[0], 3);
    EXPECT_EQ(status[1], 3);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(output(m), "") << m;
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << m << errors(m);
        EXPECT_NE(ini(m).find("CommPort=2"), std::string::npos) << m;
        EXPECT_NE(ini(m).find("ModemInit=ATZ^M~~ATE0V1Q0"), std::string::npos) << m;
        ASSERT_FALSE(shot(m, "menu").empty()) << m;
    }
    EXPECT_NE(ini(1).find("Phone=5551234"), std::string::npos);
    EXPECT_EQ(shot(0, "start"), shot(1, "start"));
    ScreenDifference d = compareScreens(shot(0, "menu"), shot(1, "menu"), SideButton);
    EXPECT_GT(d.inside, 0);
    EXPECT_EQ(d.elsewhere, 0);
}

} // namespace
