// Serial and modem links under test, on the emulated COM ports of this process.
//
// SerialTestEnvironment: a fresh working directory with "install.dat", the link's texts, the
// headless machine and a tick timer.
//
// SerialPeer: the far end of one COM port's cable held by the test. It runs inside yield (as
// a timer routine, so every run is deterministic), reads what the link sends, splits it into
// frames and lets the test answer.
//
// SerialPair: two machines in one process, machine 0 on COM1 (IRQ 4), machine 1 on COM2
// (IRQ 3), joined by a cable through a relay that can drop and damage bytes, or each with a
// modem. Each machine runs its script on a thread of its own; one runs at a time and hands
// on to the other at every yield. On taking its turn a machine gets its world back: its open
// port is the active one, the other machine's interrupt line is masked (its requests wait
// latched until its turn), its answers to the link's questions and settings forms are
// current, and the tick timer shows its own clock. A machine whose script has ended keeps
// polling its link until both scripts have ended.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/core/tick_timer.h"
#include "shell/link/serial/comm_settings.h"
#include "shell/link/link.h"
#include "shell/link/serial/serial_link.h"
#include "tests/framework/work_dir_guard.h"
#include "tests/platform/comm/serial_test_util.h"

class SerialTestEnvironment {
public:
    SerialTestEnvironment();
    ~SerialTestEnvironment();
    SerialTestEnvironment(const SerialTestEnvironment&) = delete;
    SerialTestEnvironment& operator=(const SerialTestEnvironment&) = delete;

    const std::string& directory() const { return dir_.path(); }

    // Texts the tests compare against.
    static const char* const NoPortText;        // 287
    static const char* const CallingText;       // 288
    static const char* const NotConnectedText;  // 301
    static const char* const StopWaitingText;   // 196

private:
    WorkDirGuard dir_;
    std::unique_ptr<TickTimer> timer_;
};

// A COM port's settings for the emulated machine: a 16550 on the line, nothing attached.
void configureUart(int com, uint8_t irq);

struct SerialFrame {
    uint8_t type = 0;
    uint8_t ackRequest = 0;
    uint32_t sequence = 0;
    std::vector<uint8_t> payload;
};

class SerialPeer {
public:
    // Plugs the cable into the port (which must have a UART).
    explicit SerialPeer(int com);
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    // Called for every good frame from the link, inside yield.
    std::function<void(const SerialFrame&)> onFrame;
    // Answers every frame that asks for it with an Ack (before onFrame).
    bool acknowledge = true;

    void send(const std::vector<uint8_t>& bytes);
    void sendText(const std::string& text);
    void sendFrame(uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest, uint32_t sequence);

    std::string received;              // every byte the link sent
    std::vector<SerialFrame> frames;   // every good frame among them
    uint32_t nextSequence = 0;         // for the peer's own reliable frames

private:
    static void service();
    void pump();

    int fd_ = -1;
    SerialFrameReader reader_;
};

struct SerialFaults {
    int dropPerMille = 0;     // bytes lost on the wire
    int damagePerMille = 0;   // bytes with one bit flipped
};

struct SerialMachine {
    int com = 0;
    std::unique_ptr<Link> link;
    // Answers to message boxes in order; when none is left, defaultAnswer (0: keep waiting).
    std::deque<int> answers;
    int defaultAnswer = 0;
    std::vector<std::string> asked;
    // Results of the COM port form (10 OK when none is left) and what OK gives.
    std::deque<int> serialSetupResults;
    SerialSettings settings;
    int serialSetupRuns = 0;
    // Results of the modem form (3 cancel when none is left) and the strings it gives.
    std::deque<int> modemChoices;
    std::string init = DefaultModemInit, dial = DefaultModemDial, answer = DefaultModemAnswer, phone;
    int modemSetupRuns = 0;
    // Added to the tick and to the raw timer count while this machine runs (machine 1's count
    // runs 12345 ahead unless a test says otherwise).
    int32_t tickOffset = 0;
    int32_t rawOffset = 0;
    std::string error;   // what ended the script, when an exception did
    bool scriptDone = false;
    bool exited = false;
    // Its open port while the other machine runs.
    SerialPort* port = nullptr;
};

// The scripted machine that answers the link's questions and forms outside a pair (reset by
// each SerialTestEnvironment).
SerialMachine& soloMachine();

class SerialPair {
public:
    SerialPair();
    ~SerialPair();
    SerialPair(const SerialPair&) = delete;
    SerialPair& operator=(const SerialPair&) = delete;

    // COM1 and COM2 joined by a cable through the relay.
    void cable(SerialFaults faults = {}, uint32_t seed = 1);
    // A modem on each of COM1 and COM2; COM2's answers calls at 127.0.0.1:port.
    void modems(uint16_t port);

    SerialMachine& machine(int i) { return *machines_[i]; }
    // Runs both scripts to their ends, machine 0 first.
    void run(const std::function<void()>& script0, const std::function<void()>& script1);
    // The machine whose turn it is, -1 outside run.
    static int current();

    // Virtual seconds a run may take before its scripts are ended with "timed out".
    uint64_t limitSeconds = 900;
    // Bytes the relay dropped and damaged.
    uint64_t dropped = 0;
    uint64_t damaged = 0;

private:
    void handOn(int from);
    void enter(int i);
    void leave(int i);
    void body(int i, const std::function<void()>& script);
    bool allScriptsDone() const;
    static void onYield();
    static void relay();
    void relayOneWay(int from, int to);

    SerialTestEnvironment env_;
    std::unique_ptr<SerialMachine> machines_[2];
    int relayFd_[2] = {-1, -1};
    SerialFaults faults_;
    std::mt19937 random_;
    uint64_t deadline_ = 0;
    int turn_ = 0;
    bool started_ = false;
    int32_t appliedTick_ = 0;
    int32_t appliedRaw_ = 0;
    struct Sync;
    std::unique_ptr<Sync> sync_;
};

