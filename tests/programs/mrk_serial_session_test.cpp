// Two game programs joined by a serial cable or by modems: two `mrk` processes, headless on the
// real clock. By cable, COM1 of one listens on a loopback port and COM1 of the other connects
// to it; by modem, COM2 of one answers calls on a loopback port and the other dials a number.
// Each player asks for a second player and fills in the forms; the handshake makes one of
// them master, and the master's set-up gives the other the other side.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/free_ports.h"
#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;


// The two-player button, Enter for the first kind (serial cable), OK on the port form, Enter
// on the notice that follows.
const char* const CableSession =
    "wait 3000\nshot start\n"
    "click 578 100\nwait 1500\n"
    "key Enter\nwait 1500\nshot form\n"
    "click 256 294\nwait 10000\nshot linked\n"
    "key Enter\nwait 2000\nshot menu\n";

// The second kind (Esc) is the modem; OK on the port form, then Answer, or a number and Dial
// on the modem form. The pointer goes to one place before the last picture.
const char* const AnswerSession =
    "wait 2000\nshot start\nclick 578 100\nwait 1000\nkey Esc\nwait 1000\nclick 256 294\nwait 1500\n"
    "click 320 283\nwait 15000\nkey Enter\nwait 2000\nmove 300 200\nwait 500\nshot menu\n";
const char* const DialSession =
    "wait 2000\nshot start\nclick 578 100\nwait 1000\nkey Esc\nwait 1000\nclick 256 294\nwait 1500\n"
    "click 400 215\ntext \"5551234\"\nwait 500\nclick 224 283\nwait 12000\nkey Enter\nwait 2000\n"
    "move 300 200\nwait 500\nshot menu\n";

class MrkSerialSession : public ::testing::Test {
protected:
    void SetUp() override {
        for (fs::path& dir : dirs_) {
            std::string pattern = ::testing::TempDir() + "mrk_serial_XXXXXX";
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir = pattern;
            fs::copy_file(MRK_DATA_DIR "/install.dat", dir / "install.dat");
            if (fs::exists(MRK_DATA_DIR "/sndsetup.dat")) fs::copy_file(MRK_DATA_DIR "/sndsetup.dat", dir / "sndsetup.dat");
        }
    }
    void TearDown() override {
        std::error_code ignored;
        for (fs::path& dir : dirs_) fs::remove_all(dir, ignored);
    }

    // ports: the MRK_COMn settings.
    int run(int machine, const char* script, const std::string& ports) {
        std::ofstream(dirs_[machine] / "script.txt", std::ios::binary) << script;
        std::string command = "cd '" + dirs_[machine].string() +
                              "' && MRK_BACKEND=headless MRK_CLOCK=real MRK_SCRIPT=script.txt MRK_SHOTS=. "
                              "MRK_SCRIPT_LIMIT=3 " + ports + " MRK_IPX=none '" MRK_BIN_DIR
                              "/mrk' > stdout.txt 2> stderr.txt";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string shot(int machine, const char* name) { return readFile(dirs_[machine] / (std::string(name) + ".png")); }
    std::string ini(int machine) { return readFile(dirs_[machine] / "qfn.ini"); }

    fs::path dirs_[2];
};

TEST_F(MrkSerialSession, TwoProgramsConnectByCableAndTakeOppositeSides) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    std::string endpoint = "127.0.0.1:" + std::to_string(freeports::tcp());
    auto first = std::async(std::launch::async,
                            [&] { return run(0, CableSession, "MRK_COM1=listen:" + endpoint + " MRK_COM2=none"); });
    // Started together, both timer counts would agree and the handshake could choose nobody.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int second = run(1, CableSession, "MRK_COM1=connect:" + endpoint + " MRK_COM2=none");
    int firstStatus = first.get();
    // Both scripts ran out with the programs still waiting at the main menu.
    EXPECT_EQ(firstStatus, 3);
    EXPECT_EQ(second, 3);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(readFile(dirs_[m] / "stdout.txt"), "") << m;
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
    EXPECT_GT(compareScreens(shot(0, "menu"), shot(0, "start"), SideButton).elsewhere, 0);
}

TEST_F(MrkSerialSession, TwoProgramsConnectByModemAndTakeOppositeSides) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    // A number of digits dials the modem's own endpoint: both name the answering one.
    std::string ports = "MRK_COM1=none MRK_COM2=modem:127.0.0.1:" + std::to_string(freeports::tcp());
    auto answering = std::async(std::launch::async, [&] { return run(0, AnswerSession, ports); });
    // The caller dials once the other modem waits for calls.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int dialling = run(1, DialSession, ports);
    EXPECT_EQ(answering.get(), 3);
    EXPECT_EQ(dialling, 3);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(readFile(dirs_[m] / "stdout.txt"), "") << m;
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
