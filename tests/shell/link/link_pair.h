// Two linked machines in one process, for tests of everything that runs over the link.
//
// Each machine has its own GameOptions (its link, its player count), its own scripted answers
// to the questions the link asks, its own file choices, its own receive queue, its own current
// directory and its own game tick. The two run on two threads that hand one baton back and
// forth: only the holder runs, and it passes the baton whenever its link polls the medium, so
// every run is deterministic and free of races. On taking the baton a machine gets its world
// back: `gameOptions` points at its record, the process's current directory is its directory
// and the tick timer shows its own tick (the one virtual clock of the process plus the
// machine's offset, so both clocks run at the same rate from different readings, as two PCs'
// do). The install directory is shared.
//
// Use: make a LinkPair, set up each machine (answers, fileChoices, files in its directory,
// faults, clock offsets), then run one script per machine; each script calls the real code
// (Link::sendMessage, LinkReceiver::pump, selectFile, ...) as a screen would. A script ends
// with an exception recorded in `error`; a machine whose script has ended still acknowledges
// what reaches it. Later links (serial, modem, network) can be tested the same way by giving
// the machines those links instead of PairedLink.
//
// The transport between the two links carries what `transmit` hands it and can drop,
// duplicate, delay (and so reorder) and damage frames; a damaged frame fails the frame check
// on arrival and is dropped, as on a real line. Hostile frames that pass every check are put
// in with `inject`.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "tests/framework/work_dir_guard.h"

// A fresh working directory with "install.dat" and the link's texts, the headless machine and
// a tick timer. For one-machine tests too.
class LinkTestEnvironment {
public:
    LinkTestEnvironment();
    ~LinkTestEnvironment();
    LinkTestEnvironment(const LinkTestEnvironment&) = delete;
    LinkTestEnvironment& operator=(const LinkTestEnvironment&) = delete;

    const std::string& directory() const { return dir_.path(); }
    // The install directory (absolute, ends with "/").
    std::string installDirectory() const { return dir_.path() + "/install/"; }
    // The same as "install.dat" names it, as install paths begin (ends with a backslash).
    std::string installPrefix() const { return dir_.path() + "/install\\"; }

    // Texts the tests compare against.
    static const char* const StopWaitingQuestion;  // 196
    static const char* const StopWaitingButtons;   // 197
    static const char* const PeerLostNotice;       // 167
    static const char* const WaitingNotice;        // 198
    static const char* const SaveTitle;            // 47

private:
    WorkDirGuard dir_;
    std::unique_ptr<TickTimer> timer_;
};

struct TransportFaults {
    int dropPercent = 0;
    int duplicatePercent = 0;
    int damagePercent = 0;
    int32_t maxDelayTicks = 0;  // each frame is held 0 to this many ticks
};

struct WireFrame {
    std::vector<uint8_t> bytes;  // type, length (16), ack request, sequence (32), payload, check (32)
    int32_t deliverAt = 0;
};

class LinkPair;

// One end: a Link over the in-memory transport.
class PairedLink : public Link {
public:
    PairedLink(LinkPair& pair, int side) : pair_(pair), side_(side) {}

    int connect() override { return 0; }
    bool isLocal() override { return false; }
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override;
    // Takes what has arrived, then hands the baton to the other machine.
    void poll() override;
    // Takes what has arrived without handing the baton on.
    void drain();

    // A frame that passed the medium's checks, straight into the receive rules.
    void deliver(uint8_t type, const uint8_t* payload, uint32_t length, uint8_t ackRequest,
                 uint32_t sequence) {
        receiveFrame(type, payload, length, ackRequest, sequence);
    }

    uint32_t transmitted = 0;
    std::vector<uint8_t> transmittedTypes;

private:
    LinkPair& pair_;
    int side_;
};

struct PairedMachine {
    GameOptions options;
    PairedLink* link = nullptr;  // owned by options while it is the options' link
    // Answers to message boxes in order; when none is left, defaultAnswer.
    std::deque<int> answers;
    int defaultAnswer = 1;
    std::vector<std::string> asked;  // each question's text
    std::vector<int32_t> askedAt;    // and the tick it was asked at
    // File requester results: a name, or "" to cancel; when none is left, cancel.
    std::deque<std::string> fileChoices;
    std::vector<std::string> requesterPatterns;  // the pattern each requester opened on
    int waitingShown = 0;
    int waitingHidden = 0;
    std::deque<WireFrame> inbox;
    // The machine's current directory (absolute), made by the pair.
    std::string directory;
    // Added to the process's tick while this machine runs.
    int32_t clockOffset = 0;
    std::string error;  // what ended the script, when an exception did
    bool finished = false;
};

class LinkPair {
public:
    // Machine 0 is the master. Both count two players. Machine 1's clock runs 12345 ticks
    // ahead of machine 0's unless a test sets the offsets itself.
    explicit LinkPair(uint32_t seed = 1);
    ~LinkPair();
    LinkPair(const LinkPair&) = delete;
    LinkPair& operator=(const LinkPair&) = delete;

    PairedMachine& machine(int side) { return *machines_[side]; }
    // Runs both scripts to their ends, machine 0 first. A script that runs past the tick
    // limit is ended with an error.
    void run(const std::function<void()>& script0, const std::function<void()>& script1);
    // Puts a frame in the machine's receive path as if it had passed the medium's checks.
    void inject(int side, uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest,
                uint32_t sequence, uint32_t length = UINT32_MAX);

    TransportFaults faults;
    int32_t tickLimit = 0;  // relative to the start of run; 0: ten virtual minutes

    // The machine that holds the baton.
    static int current();
    // The install directory both machines share (absolute, ends with "/"), and as install
    // paths begin.
    std::string installDirectory() const { return env_.installDirectory(); }
    std::string installPrefix() const { return env_.installPrefix(); }
    // The directory that holds the machines' directories and the install directory.
    const std::string& directory() const { return env_.directory(); }

    // The process's tick without any machine's offset: the medium's clock.
    int32_t baseNow() const { return int32_t(uint32_t(linkNow()) - uint32_t(appliedOffset_)); }

private:
    friend class PairedLink;
    void send(int from, WireFrame frame);
    void passBaton(int from);
    void enter(int side);
    void applyClockOffset(int32_t offset);
    void body(int side, const std::function<void()>& script);

    LinkTestEnvironment env_;
    std::unique_ptr<PairedMachine> machines_[2];
    std::mt19937 random_;
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    int turn_ = 0;
    int32_t deadline_ = 0;
    int32_t appliedOffset_ = 0;  // the offset the tick timer shows now
};

// Scripted prompts for a single machine (no pair): answers and file choices.
struct ScriptedPrompts {
    ScriptedPrompts();
    ~ScriptedPrompts();
    std::deque<int> answers;
    int defaultAnswer = 1;
    std::vector<std::string> asked;
    std::vector<int32_t> askedAt;
    std::deque<std::string> fileChoices;
    std::vector<std::string> requesterPatterns;
    int waitingShown = 0;
    int waitingHidden = 0;
};
