// Two game programs on one IPX network: two `mrk` processes, headless on the real clock, whose
// network cards are UDP ports of a range chosen for this run. Both ask for a second player over
// the network and find each other; the greater node becomes master and gives the other the
// other side. From there their menus run in lockstep: one asks for a battle, the other agrees,
// both set their realism together, both go back, and each quits in turn.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;

// The realism screen's clock shows the time of day, which may move between the two pictures.
const Area RealismClock{129, 372, 129, 107};

bool udpPortFree(uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

// Two free loopback UDP ports in a row, from the system's own pick, so that parallel runs
// get networks of their own.
uint16_t freePortPair() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        close(fd);
        uint16_t port = ntohs(a.sin_port);
        if (port != 0 && port < 65535 && udpPortFree(port) && udpPortFree(uint16_t(port + 1))) return port;
    }
    return 0;
}

// The scripts, on each machine's own clock; the second machine starts a second after the
// first. Every hand-over leaves the other machine about a second to get there.
//
// Both: the two-player button, N for the network; the link is made as soon as the second
// machine greets. The pointer goes to one place before each picture (through another, so that
// both show the same hint).
// First: asks for a battle, puts every setting at level 4, asks to go back, then quits.
const char* const FirstScript =
    "wait 1500\nshot start\n"
    "click 578 100\nwait 300\nkey N\nwait 1700\n"
    "move 300 200\nwait 300\nshot menu\n"
    "wait 1500\nclick 578 424\nwait 400\nkey Enter\n"   // new battle, agreed (5.7 s)
    "wait 2000\nshot realism\n"
    "click 578 334\nwait 500\nmove 580 450\nwait 200\nmove 300 200\nwait 500\nshot preset\n"  // all at 4
    "wait 800\nclick 64 425\nwait 400\nkey Enter\n"     // back, agreed (10.1 s)
    "wait 1900\nmove 300 200\nwait 300\nshot back\n"
    "wait 1000\nclick 64 425\nwait 400\nkey Enter\n"    // quit, agreed (13.7 s)
    "wait 500\n";
// Second: agrees to the battle and to going back, is told the other player left, then quits.
// The times given for its steps are on the first machine's clock.
const char* const SecondScript =
    "wait 1500\nshot start\n"
    "click 578 100\nwait 300\nkey N\nwait 1700\n"
    "move 300 200\nwait 300\nshot menu\n"
    "wait 1800\nshot asked\nkey Enter\n"                // the battle (6.6 s)
    "wait 2100\nmove 580 450\nwait 200\nmove 300 200\nwait 500\nshot preset\n"
    "wait 1600\nshot askedback\nkey Enter\n"            // going back (11 s)
    "wait 1500\nmove 300 200\nwait 300\nshot back\n"
    "wait 1700\nshot lost\nkey Enter\n"                 // the lost player's notice (14.5 s)
    "wait 300\nclick 64 425\nwait 400\nkey Enter\n"     // quit, agreed
    "wait 500\n";

constexpr auto Patience = std::chrono::seconds(60);

class MrkIpxSession : public ::testing::Test {
protected:
    void SetUp() override {
        for (fs::path& dir : dirs_) {
            std::string pattern = ::testing::TempDir() + "mrk_ipx_XXXXXX";
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir = pattern;
            fs::copy_file(MRK_DATA_DIR "/install.dat", dir / "install.dat");
            if (fs::exists(MRK_DATA_DIR "/sndsetup.dat")) fs::copy_file(MRK_DATA_DIR "/sndsetup.dat", dir / "sndsetup.dat");
        }
    }
    void TearDown() override {
        for (pid_t& pid : pids_)
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                pid = -1;
            }
        std::error_code ignored;
        for (fs::path& dir : dirs_) fs::remove_all(dir, ignored);
    }

    void start(int machine, const char* script) {
        std::ofstream(dirs_[machine] / "script.txt", std::ios::binary) << script;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only async-signal-safe calls from here: the test program may have threads.
            if (chdir(dirs_[machine].c_str()) != 0) _exit(126);
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            execle(MRK_BIN_DIR "/mrk", "mrk", static_cast<char*>(nullptr), environment_[machine].data());
            _exit(127);
        }
        pids_[machine] = pid;
    }

    void prepare(int machine, const std::string& network) {
        strings_[machine] = {"MRK_BACKEND=headless", "MRK_CLOCK=real", "MRK_SCRIPT=script.txt", "MRK_SHOTS=.",
                             "MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none", "MRK_IPX=" + network};
        // The rest of the environment as the test has it, without settings of its own.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("MRK_", 0) != 0) strings_[machine].push_back(*e);
        for (std::string& s : strings_[machine]) environment_[machine].push_back(s.data());
        environment_[machine].push_back(nullptr);
    }

    // The exit status of each, -1 for one that did not end by itself in time (then killed).
    void finish(int statuses[2]) {
        auto deadline = std::chrono::steady_clock::now() + Patience;
        for (int m = 0; m < 2; ++m) statuses[m] = -1;
        while (pids_[0] > 0 || pids_[1] > 0) {
            for (int m = 0; m < 2; ++m) {
                if (pids_[m] <= 0) continue;
                int raw = 0;
                if (waitpid(pids_[m], &raw, WNOHANG) == pids_[m]) {
                    statuses[m] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                    pids_[m] = -1;
                }
            }
            if (std::chrono::steady_clock::now() > deadline) break;  // TearDown kills the rest
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string shot(int machine, const char* name) { return readFile(dirs_[machine] / (std::string(name) + ".png")); }
    std::string ini(int machine) { return readFile(dirs_[machine] / "qfn.ini"); }

    fs::path dirs_[2];
    pid_t pids_[2] = {-1, -1};
    std::vector<std::string> strings_[2];
    std::vector<char*> environment_[2];
};

TEST_F(MrkIpxSession, TwoProgramsMeetOnTheNetworkAndKeepTheirMenusInStep) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    uint16_t port = freePortPair();
    ASSERT_NE(port, 0);
    std::string network = "127.0.0.1:" + std::to_string(port) + ":2";
    prepare(0, network);
    prepare(1, network);
    start(0, FirstScript);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    start(1, SecondScript);
    int status[2];
    finish(status);

    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], 0) << m;
        EXPECT_EQ(readFile(dirs_[m] / "stdout.txt"), "") << m;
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
    EXPECT_GT(compareScreens(shot(0, "menu"), shot(0, "start"), SideButton).elsewhere, 0);
    // The second machine's question came while both menus were still up.
    EXPECT_GT(compareScreens(shot(1, "asked"), shot(1, "menu"), SideButton).elsewhere, 0);
    // Both show the same realism screen, every setting changed by the first machine's click.
    EXPECT_GT(compareScreens(shot(0, "realism"), shot(0, "preset"), RealismClock).elsewhere, 0);
    EXPECT_GT(compareScreens(shot(0, "preset"), shot(0, "menu"), RealismClock).elsewhere, 0);
    EXPECT_EQ(compareScreens(shot(0, "preset"), shot(1, "preset"), RealismClock).elsewhere, 0);
}

} // namespace
