// Two machines joined in memory, for tests of everything that runs over the link whatever
// its medium.
//
// Each machine (a MachineTurns machine) has its own GameOptions (its link, its player count) and
// its own receive queue besides its own clock, directory and player; `gameOptions` points at the
// running machine's record. The machines hand on whenever their link polls the medium. The
// install directory is shared.
//
// Use: make a LinkPair, set up each machine (answers, fileChoices, files in its directory,
// faults, clock offsets), then run one script per machine; each script calls the real code
// (Link::sendMessage, LinkReceiver::pump, selectFile, ...) as a screen would.
//
// The transport between the two links carries what `transmit` hands it and can drop,
// duplicate, delay (and so reorder) and damage frames; a damaged frame fails the frame check
// on arrival and is dropped, as on a real line. Hostile frames that pass every check are put
// in with `inject`.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/link/link.h"
#include "shell/link/link_receiver.h"
#include "shell/options/game_options.h"
#include "tests/shell/link/machine_turns.h"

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
    // Takes what has arrived, then hands on to the other machine.
    void poll() override;
    // Takes what has arrived without handing on.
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

struct PairedMachine : TurnMachine {
    GameOptions options;
    PairedLink* link = nullptr;  // owned by options while it is the options' link
    std::deque<WireFrame> inbox;
};

class LinkPair : public MachineTurns {
public:
    // Machine 0 is the master. Both count two players. Machine 1's clock runs 12345 ticks
    // ahead of machine 0's unless a test sets the offsets itself.
    explicit LinkPair(uint32_t seed = 1);
    ~LinkPair() override;

    PairedMachine& machine(int side) { return *machines_[side]; }
    // Runs both scripts to their ends, machine 0 first.
    void run(const std::function<void()>& script0, const std::function<void()>& script1);
    // Puts a frame in the machine's receive path as if it had passed the medium's checks.
    void inject(int side, uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest,
                uint32_t sequence, uint32_t length = UINT32_MAX);

    TransportFaults faults;
    // Ticks a frame sent by machine `from` is held on its way besides the faults' delay (its
    // bytes as on the wire: type, length, ack request, sequence, ...); none when unset.
    std::function<int32_t(int from, const std::vector<uint8_t>& frame)> holdFrame;
    // Called as a machine takes its turn, after its options are current: for the rest of its
    // world a test keeps in globals (a current campaign, say).
    std::function<void(int)> onTurn;

    // The install directory both machines share (absolute, ends with "/"), and as install
    // paths begin.
    std::string installDirectory() const { return env_.installDirectory(); }
    std::string installPrefix() const { return env_.installPrefix(); }
    // The directory that holds the machines' directories and the install directory.
    const std::string& directory() const { return env_.directory(); }

    // The process's tick without any machine's offset: the medium's clock.
    int32_t baseNow() const { return int32_t(uint32_t(linkNow()) - uint32_t(appliedTickOffset())); }

private:
    friend class PairedLink;
    void send(int from, WireFrame frame);
    void restore(int side) override;
    void linger(int side) override;

    LinkTestEnvironment env_;
    std::unique_ptr<PairedMachine> machines_[2];
    std::mt19937 random_;
};

// The link's listener in the idle tasks, as the game keeps it, for the life of the object.
struct ListeningLink {
    ListeningLink() { idleTaskList.add(&listener); }
    ~ListeningLink() { idleTaskList.remove(&listener); }
    ListeningLink(const ListeningLink&) = delete;
    ListeningLink& operator=(const ListeningLink&) = delete;
    LinkListener listener;
};
