/*
 * Supplies the test doubles for serial links: scripted answers to the COM port and modem forms, a
 * SerialPeer that plays the far end of one port, and a SerialPair that cables two turn-taking
 * machines through a relay that can lose and damage bytes. Each COM port's emulated stream is one
 * end of a Unix socket pair; the test holds the other end, non-blocking, and services it from a
 * timer routine. The file-scope activePair and activePeer pointers let the static routines find
 * their object and decide which machine's script answers a form.
 */
#include "tests/shell/link/serial/serial_pair.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/comm/serial_ports.h"
#include "platform/machine.h"
#include "platform/timer_service.h"
#include "shell/link/serial/serial_port.h"

namespace {

// About a thousand times a second: the wire and the test's peer keep up with any baud rate.
constexpr uint32_t ServiceDivisor = 1193;

SerialPair* activePair = nullptr;
SerialPeer* activePeer = nullptr;
SerialMachine solo;

// The machine whose forms are being filled in.
SerialMachine& promptMachine() {
    // During a pair's run, the form goes to the machine whose turn it is; outside a run, or with
    // no current turn, it goes to the solo machine.
    if (activePair && MachineTurns::active() == activePair && MachineTurns::current() >= 0)
        return activePair->machine(MachineTurns::current());
    return solo;
}

int scriptedSerialSetup(SerialSettings& settings) {
    SerialMachine& m = promptMachine();
    ++m.serialSetupRuns;
    // When the script is used up the form answers OK, and settings change only on OK.
    int r = SerialSetupOk;
    if (!m.serialSetupResults.empty()) {
        r = m.serialSetupResults.front();
        m.serialSetupResults.pop_front();
    }
    if (r == SerialSetupOk) settings = m.settings;
    return r;
}

int scriptedModemSetup(char*& init, char*& dial, char*& answer, char*& phone) {
    SerialMachine& m = promptMachine();
    ++m.modemSetupRuns;
    // An empty script cancels, and only dial and answer fill in the four strings.
    int c = ModemSetupCancel;
    if (!m.modemChoices.empty()) {
        c = m.modemChoices.front();
        m.modemChoices.pop_front();
    }
    if (c != ModemSetupDial && c != ModemSetupAnswer) return c;
    char** targets[4] = {&init, &dial, &answer, &phone};
    const std::string* values[4] = {&m.init, &m.dial, &m.answer, &m.phone};
    for (int i = 0; i < 4; ++i) {
        // Each old string is freed before its replacement copy, so the caller must pass heap
        // strings or null.
        delete[] *targets[i];
        *targets[i] = copyLinkString(values[i]->c_str());
    }
    return c;
}

void useScriptedForms() { commSetupPrompts = {scriptedSerialSetup, scriptedModemSetup}; }

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void sendAll(int fd, const uint8_t* data, size_t size) {
    while (size) {
        // MSG_NOSIGNAL turns a closed far end into an error return instead of SIGPIPE. Any error
        // or zero-byte send abandons the rest, and a partial send continues from where it stopped.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

uint16_t baseOf(int com) { return platform::ComPortBases[com]; }

} // namespace

// --- Environment ------------------------------------------------------------------------------

SerialTestEnvironment::SerialTestEnvironment() {
    // Each environment starts the solo machine afresh, so scripts and counters do not carry over
    // between tests.
    solo = SerialMachine{};
    // The lone machine answers the link's questions as well as the forms.
    answerAlone(&solo);
    useScriptedPlayers();
    useScriptedForms();
}

SerialTestEnvironment::~SerialTestEnvironment() {
    answerAlone(nullptr);
    resetCommSetupPrompts();
}

SerialMachine& soloMachine() { return solo; }

void configureUart(int com, uint8_t irq) {
    platform::ComPortSettings s;
    s.uart = platform::UartType::Uart16550;
    s.irq = irq;
    s.attachment = platform::ComAttachment::Nothing;
    platform::configureComPort(com, s);
}

// --- Peer -------------------------------------------------------------------------------------

SerialPeer::SerialPeer(int com) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        ADD_FAILURE() << "no socket pair";
        return;
    }
    // fds[0] becomes the COM port's stream and fds[1] the peer's end. The peer's end is
    // non-blocking so that pump never stalls the yield it runs in.
    EXPECT_TRUE(platform::attachComStream(com, fds[0]));
    fd_ = fds[1];
    setNonBlocking(fd_);
    // One peer at a time: a new one takes over the routine.
    activePeer = this;
    // Removing before adding keeps the routine registered once when a peer replaces another.
    platform::timerRemoveRoutine(&SerialPeer::service);
    EXPECT_TRUE(platform::timerAddRoutine(&SerialPeer::service, ServiceDivisor));
}

SerialPeer::~SerialPeer() {
    // A newer peer may already own the routine, as when a unique_ptr is given a new peer before
    // the old one is destroyed. Only the active peer removes it.
    if (activePeer == this) {
        platform::timerRemoveRoutine(&SerialPeer::service);
        activePeer = nullptr;
    }
    if (fd_ >= 0) close(fd_);
}

void SerialPeer::service() {
    if (activePeer) activePeer->pump();
}

void SerialPeer::pump() {
    uint8_t buffer[4096];
    ssize_t n;
    // Drains all waiting bytes one at a time. Every byte goes to received, and take returns true
    // when it completes a good frame.
    while ((n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            received.push_back(char(buffer[i]));
            if (!reader_.take(buffer[i])) continue;
            SerialFrame f;
            f.type = reader_.type();
            f.ackRequest = reader_.ackRequest();
            f.sequence = reader_.sequence();
            f.payload.assign(reader_.payload, reader_.payload + reader_.length());
            // Ack frames are never acknowledged. The Ack echoes the frame's sequence with no
            // payload and is sent before the frame is recorded or passed to onFrame.
            if (acknowledge && f.ackRequest && f.type != Ack) sendFrame(Ack, {}, 0, f.sequence);
            frames.push_back(f);
            if (onFrame) onFrame(f);
        }
    }
}

void SerialPeer::send(const std::vector<uint8_t>& bytes) { sendAll(fd_, bytes.data(), bytes.size()); }

void SerialPeer::sendText(const std::string& text) {
    sendAll(fd_, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void SerialPeer::sendFrame(uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest, uint32_t sequence) {
    uint8_t frame[SerialFrameMaxSize];
    size_t size = encodeSerialFrame(frame, type, payload.data(), uint16_t(payload.size()), ackRequest, sequence);
    sendAll(fd_, frame, size);
}

// --- Pair -------------------------------------------------------------------------------------

SerialPair::SerialPair() : MachineTurns(HandOver::AtEveryYield), random_(1) {
    limitSeconds = 900;
    for (int i = 0; i < 2; ++i) {
        machines_[i] = std::make_unique<SerialMachine>();
        SerialMachine& m = *machines_[i];
        m.com = i;
        m.settings.baudIndex = DefaultBaudIndex;
        m.settings.base = baseOf(i);
        m.settings.irq = comIrq(i);
        m.settings.uartType = Uart16550;
        m.rawOffset = i == 0 ? 0 : 12345;
        // Machine i takes COM i+1's base and IRQ and is added in order, so machine 0 runs first.
        addMachine(m);
    }
}

SerialPair::~SerialPair() {
    // The relay is removed first so it cannot run on machines or sockets being torn down.
    platform::timerRemoveRoutine(&SerialPair::relay);
    activePair = nullptr;
    // Each link goes with its own port active, as on its own machine.
    for (auto& m : machines_) {
        // Deletes the port left active by the previous machine's link before this machine's port
        // becomes active.
        delete activeSerialPort;
        activeSerialPort = m->port;
        m->port = nullptr;
        m->link.reset();
    }
    for (int fd : relayFd_)
        if (fd >= 0) close(fd);
}

void SerialPair::cable(SerialFaults faults, uint32_t seed) {
    // Rates and seed are set before the relay starts, so the same seed replays the same losses and
    // flips. A failing ASSERT returns at once and leaves the cable half built.
    faults_ = faults;
    random_.seed(seed);
    for (int com = 0; com < 2; ++com) {
        configureUart(com, comIrq(com));
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ASSERT_TRUE(platform::attachComStream(com, fds[0]));
        relayFd_[com] = fds[1];
        setNonBlocking(fds[1]);
    }
    activePair = this;
    ASSERT_TRUE(platform::timerAddRoutine(&SerialPair::relay, ServiceDivisor));
}

void SerialPair::modems(uint16_t port) {
    // Gives each COM port a modem instead of a cable. No relay routine is added, so fault rates do
    // not apply.
    for (int com = 0; com < 2; ++com) {
        platform::ComPortSettings s;
        s.uart = platform::UartType::Uart16550;
        s.irq = comIrq(com);
        s.attachment = platform::ComAttachment::Modem;
        // A telephone number dials this endpoint; COM2 answers on it.
        s.modemEndpoint = "127.0.0.1:" + std::to_string(port);
        platform::configureComPort(com, s);
    }
}

void SerialPair::relay() {
    // activePair is cleared by the destructor, so a late call does nothing.
    if (!activePair) return;
    activePair->relayOneWay(0, 1);
    activePair->relayOneWay(1, 0);
}

void SerialPair::relayOneWay(int from, int to) {
    if (relayFd_[from] < 0 || relayFd_[to] < 0) return;
    uint8_t buffer[4096];
    ssize_t n;
    std::uniform_int_distribution<int> perMille(0, 999);
    while ((n = recv(relayFd_[from], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        std::vector<uint8_t> out;
        for (ssize_t i = 0; i < n; ++i) {
            uint8_t b = buffer[i];
            // A byte with a nonzero rate draws in 0..999; with dropPerMille 8 it is lost on draws
            // 0 to 7, eight in a thousand. Draws happen only for nonzero rates, so a seed's fault
            // pattern depends on both rates. A dropped byte is never also damaged.
            if (faults_.dropPerMille && perMille(random_) < faults_.dropPerMille) {
                ++dropped;
                continue;
            }
            if (faults_.damagePerMille && perMille(random_) < faults_.damagePerMille) {
                // A further draw modulo 8 picks the one bit flipped.
                b = uint8_t(b ^ (1u << (perMille(random_) % 8)));
                ++damaged;
            }
            out.push_back(b);
        }
        // Each chunk is forwarded whole after filtering; sendAll stops quietly if the other end is
        // gone.
        sendAll(relayFd_[to], out.data(), out.size());
    }
}

void SerialPair::linger(int i) {
    // Still on the line: the other machine may wait for an acknowledgement.
    if (machines_[i]->link) machines_[i]->link->poll();
}

void SerialPair::run(const std::function<void()>& script0, const std::function<void()>& script1) {
    // The forms are scripted again for this run, and with activePair set they are answered by the
    // machine whose turn it is.
    activePair = this;
    useScriptedForms();
    MachineTurns::run({script0, script1});
}
