// Two game programs at once: two `mrk` (or `mrk_4m`) processes, headless on the real clock,
// each in a fresh working directory of its own. Their scripts keep in step through each
// other's screenshots ("await {other}/NAME.png"), so that each step comes as soon as the other
// program is there rather than after a guess.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine_pace.h"
#include "tests/programs/session_files.h"

namespace session {

class TwoPrograms : public ::testing::Test {
protected:
    // How long a run may go on with neither program writing anything (a picture, its output),
    // and a program may take to show its first screen (a longer run sets more). A run that keeps
    // moving may take longer, up to a few times this: a loaded machine slows it but does not
    // stop it.
    std::chrono::seconds patience{60};
    // The program each runs: the game, or its low-memory build.
    const char* programs[2] = {"mrk", "mrk"};

    void SetUp() override {
        for (fs::path& dir : dirs_) {
            dir = freshRunDirectory("mrk_pair");
            ASSERT_FALSE(dir.empty());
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
        // A failed run's directories stay for a look (scripts, outputs, pictures), named here.
        if (HasFailure()) {
            for (fs::path& dir : dirs_) std::fprintf(stderr, "kept %s\n", dir.c_str());
            return;
        }
        for (fs::path& dir : dirs_) fs::remove_all(dir, ignored);
    }

    // Starts a program on its script, in which "{other}" names the other program's directory,
    // with the MRK_ settings given besides the headless ones.
    void start(int machine, std::string script, const std::vector<std::string>& settings) {
        for (size_t at; (at = script.find("{other}")) != std::string::npos;)
            script.replace(at, 7, dirs_[1 - machine].string());
        std::ofstream(dirs_[machine] / "script.txt", std::ios::binary) << script;
        std::vector<std::string> strings = {"MRK_BACKEND=headless", "MRK_CLOCK=real", "MRK_SCRIPT=script.txt",
                                            "MRK_SHOTS=."};
        strings.insert(strings.end(), settings.begin(), settings.end());
        // The rest of the environment as the test has it, without settings of its own.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("MRK_", 0) != 0) strings.push_back(*e);
        std::vector<char*> environment;
        for (std::string& s : strings) environment.push_back(s.data());
        environment.push_back(nullptr);
        const char* program = programs[machine];
        const std::string path = std::string(MRK_BIN_DIR "/") + program;
        const pid_t parent = getpid();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only async-signal-safe calls from here: the test program may have threads.
            // A test stopped from outside (CTest's time-out) takes its programs with it: left
            // running, one would go on calling its port, which the next test may be given.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
            if (chdir(dirs_[machine].c_str()) != 0) _exit(126);
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            execle(path.c_str(), program, static_cast<char*>(nullptr), environment.data());
            _exit(127);
        }
        pids_[machine] = pid;
    }

    // Waits until a program has written the named screenshot; false if it never does.
    bool awaitShot(int machine, const char* name) {
        const uint64_t deadline = machineNow() + patienceMicros();
        while (!fs::exists(dirs_[machine] / (std::string(name) + ".png"))) {
            if (machineNow() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Plays the pair: the first program until it has taken its "start" shot (where it waits for
    // the other), then the second, to the end of both; the exit status of each as finish gives
    // them. False, the second never started, when the first never took the shot.
    bool play(const std::string& first, const std::string& second, const std::vector<std::string>& firstSettings,
              const std::vector<std::string>& secondSettings, int statuses[2]) {
        start(0, first, firstSettings);
        if (!awaitShot(0, "start")) return false;
        start(1, second, secondSettings);
        finish(statuses);
        return true;
    }

    // The exit status of each, -1 for one that did not end by itself in time (then killed): one
    // that stalled for `patience`, or whose run took longer than its last chance. Both count the
    // machine's time, as the programs' own scripts do: a busy machine stretches them.
    void finish(int statuses[2]) {
        const uint64_t begun = machineNow();
        const uint64_t lastChance = begun + Longest * patienceMicros();
        uint64_t stalledAt = begun + patienceMicros();
        auto nextLook = std::chrono::steady_clock::now();
        const auto wallBegun = nextLook;
        uintmax_t seen = written();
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
            const uint64_t now = machineNow();
            const auto wall = std::chrono::steady_clock::now();
            if (wall >= nextLook) {
                nextLook = wall + std::chrono::milliseconds(250);
                if (uintmax_t w = written(); w != seen) {
                    seen = w;
                    stalledAt = now + patienceMicros();
                }
            }
            if (now > stalledAt || now > lastChance) {  // TearDown kills the rest
                std::fprintf(stderr, "%s after %lld s (the machine %.1f times slower than idle)\n",
                             now > lastChance ? "ran out of time" : "nothing new",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(wall - wallBegun).count()),
                             pace_.stretch());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string shot(int machine, const char* name) { return readFile(dirs_[machine] / (std::string(name) + ".png")); }
    std::string ini(int machine) { return readFile(dirs_[machine] / "qfn.ini"); }
    std::string output(int machine) { return readFile(dirs_[machine] / "stdout.txt"); }
    std::string errors(int machine) { return readFile(dirs_[machine] / "stderr.txt"); }

    fs::path dirs_[2];
    pid_t pids_[2] = {-1, -1};

private:
    // A run that keeps moving still ends after this many times `patience`.
    static constexpr int Longest = 4;

    uint64_t patienceMicros() const { return uint64_t(patience.count()) * 1000000; }
    // The machine's time (platform::MachinePace), in microseconds.
    uint64_t machineNow() {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return pace_.machineTime(uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count()));
    }

    platform::MachinePace pace_;

    // What the two have written so far (pictures, outputs, saves): their files and bytes as one
    // count, which changes with each thing written.
    uintmax_t written() const {
        uintmax_t total = 0;
        std::error_code ignored;
        for (const fs::path& dir : dirs_)
            for (const fs::directory_entry& e : fs::directory_iterator(dir, ignored)) {
                const uintmax_t size = e.is_regular_file(ignored) ? e.file_size(ignored) : 0;
                total += 1 + (size == static_cast<uintmax_t>(-1) ? 0 : size);
            }
        return total;
    }
};

} // namespace session
