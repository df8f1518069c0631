// Serial and modem links under test, on the emulated COM ports of this process.
//
// SerialTestEnvironment: the link's test environment with the COM port forms answered by the
// lone scripted machine (soloMachine()).
//
// SerialPeer: the far end of one COM port's cable held by the test. It runs inside yield (as
// a timer routine, so every run is deterministic), reads what the link sends, splits it into
// frames and lets the test answer.
//
// SerialPair: two machines (MachineTurns, handing on at every yield), machine 0 on COM1
// (IRQ 4), machine 1 on COM2 (IRQ 3), joined by a cable through a relay that can drop and
// damage bytes, or each with a modem. Each answers the COM port and modem forms from its own
// script.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/link/link.h"
#include "shell/link/serial/comm_settings.h"
#include "shell/link/serial/serial_link.h"
#include "tests/shell/link/machine_turns.h"

class SerialTestEnvironment : public LinkTestEnvironment {
public:
    SerialTestEnvironment();
    ~SerialTestEnvironment();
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

struct SerialMachine : TurnMachine {
    SerialMachine() { defaultAnswer = 0; }  // keep waiting
    std::unique_ptr<Link> link;
    // Results of the COM port form (10 OK when none is left) and what OK gives.
    std::deque<int> serialSetupResults;
    SerialSettings settings;
    int serialSetupRuns = 0;
    // Results of the modem form (3 cancel when none is left) and the strings it gives.
    std::deque<int> modemChoices;
    std::string init = DefaultModemInit, dial = DefaultModemDial, answer = DefaultModemAnswer, phone;
    int modemSetupRuns = 0;
};

// The scripted machine that answers the link's questions and forms outside a pair (reset by
// each SerialTestEnvironment).
SerialMachine& soloMachine();

class SerialPair : public MachineTurns {
public:
    // Machine 1's raw timer count runs 12345 ahead unless a test says otherwise: the
    // handshake needs the counts to differ.
    SerialPair();
    ~SerialPair() override;

    // COM1 and COM2 joined by a cable through the relay.
    void cable(SerialFaults faults = {}, uint32_t seed = 1);
    // A modem on each of COM1 and COM2; COM2's answers calls at 127.0.0.1:port.
    void modems(uint16_t port);

    SerialMachine& machine(int i) { return *machines_[i]; }
    // Runs both scripts to their ends, machine 0 first.
    void run(const std::function<void()>& script0, const std::function<void()>& script1);

    // Bytes the relay dropped and damaged.
    uint64_t dropped = 0;
    uint64_t damaged = 0;

private:
    void linger(int i) override;
    static void relay();
    void relayOneWay(int from, int to);

    SerialTestEnvironment env_;
    std::unique_ptr<SerialMachine> machines_[2];
    int relayFd_[2] = {-1, -1};
    SerialFaults faults_;
    std::mt19937 random_;
};
