#include "tests/shell/link/serial/serial_pair.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "platform/machine.h"
#include "platform/comm/pic.h"
#include "platform/comm/serial_ports.h"
#include "platform/timer_service.h"
#include "platform/devices/video_card.h"
#include "shell/link/serial/serial_port.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

const char* const SerialTestEnvironment::NoPortText = "No serial port was found.";
const char* const SerialTestEnvironment::CallingText = "Calling the other player... ";
const char* const SerialTestEnvironment::NotConnectedText = "The modem did not connect.";
const char* const SerialTestEnvironment::StopWaitingText = "The other player does not answer.";

namespace {

// About a thousand times a second: the wire and the test's peer keep up with any baud rate.
constexpr uint32_t ServiceDivisor = 1193;

SerialPair* activePair = nullptr;
SerialPeer* activePeer = nullptr;
thread_local int currentMachine = -1;
SerialMachine solo;

struct PairTimeout {};

SerialMachine& promptMachine() {
    if (activePair && currentMachine >= 0) return activePair->machine(currentMachine);
    return solo;
}

int scriptedAsk(const char* message, const char*) {
    SerialMachine& m = promptMachine();
    m.asked.push_back(message ? message : "");
    if (m.answers.empty()) return m.defaultAnswer;
    int a = m.answers.front();
    m.answers.pop_front();
    return a;
}
int scriptedChoose(char*, size_t, const char*, int) { return 1; }
void* scriptedShow(const char*) { return nullptr; }
void scriptedHide(void*) {}

int scriptedSerialSetup(SerialSettings& settings) {
    SerialMachine& m = promptMachine();
    ++m.serialSetupRuns;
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
    int c = ModemSetupCancel;
    if (!m.modemChoices.empty()) {
        c = m.modemChoices.front();
        m.modemChoices.pop_front();
    }
    if (c != ModemSetupDial && c != ModemSetupAnswer) return c;
    char** targets[4] = {&init, &dial, &answer, &phone};
    const std::string* values[4] = {&m.init, &m.dial, &m.answer, &m.phone};
    for (int i = 0; i < 4; ++i) {
        delete[] *targets[i];
        *targets[i] = copyLinkString(values[i]->c_str());
    }
    return c;
}

void useScriptedPrompts() {
    linkPrompts = {scriptedAsk, scriptedChoose, scriptedShow, scriptedHide};
    commSetupPrompts = {scriptedSerialSetup, scriptedModemSetup};
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void sendAll(int fd, const uint8_t* data, size_t size) {
    while (size) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

uint8_t irqOf(int com) { return com == 0 ? 4 : 3; }
uint16_t baseOf(int com) { return platform::ComPortBases[com]; }

} // namespace

// --- Environment ------------------------------------------------------------------------------

SerialTestEnvironment::SerialTestEnvironment() {
    platform::resetHeadless();
    for (int com = 0; com < platform::ComPortCount; ++com) platform::configureComPort(com, platform::ComPortSettings{});
    timer_ = std::make_unique<TickTimer>();
    resetLanguageForTest();
    std::filesystem::create_directories("install/dbdata");
    writeHostFile("install.dat", buildInstallFile(directory() + "/install"));
    writeHostFile("install/dbdata/language.ENG",
                  buildLanguageFile({{texts::Ok, "OK"},
                                     {texts::Cancel, "Cancel"},
                                     {texts::StopWaitingQuestion, StopWaitingText},
                                     {texts::StopWaitingButtons, "Keep waiting|Stop waiting"},
                                     {texts::NoSerialPort, NoPortText},
                                     {texts::CallingPeer, CallingText},
                                     {texts::Dial, "Dial"},
                                     {texts::Answer, "Answer"},
                                     {texts::ModemNotConnected, NotConnectedText},
                                     {texts::ResettingModem, "Resetting the modem..."},
                                     {texts::WaitingForCall, "Waiting for a call..."}}));
    getString(texts::Ok);
    solo = SerialMachine{};
    useScriptedPrompts();
}

SerialTestEnvironment::~SerialTestEnvironment() {
    delete activeSerialPort;
    activeSerialPort = nullptr;
    resetLinkPrompts();
    resetCommSetupPrompts();
    resetLanguageForTest();
    timer_.reset();
    platform::resetHeadless();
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
    EXPECT_TRUE(platform::attachComStream(com, fds[0]));
    fd_ = fds[1];
    setNonBlocking(fd_);
    // One peer at a time: a new one takes over the routine.
    activePeer = this;
    platform::timerRemoveRoutine(&SerialPeer::service);
    EXPECT_TRUE(platform::timerAddRoutine(&SerialPeer::service, ServiceDivisor));
}

SerialPeer::~SerialPeer() {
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
    while ((n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            received.push_back(char(buffer[i]));
            if (!reader_.take(buffer[i])) continue;
            SerialFrame f;
            f.type = reader_.type();
            f.ackRequest = reader_.ackRequest();
            f.sequence = reader_.sequence();
            f.payload.assign(reader_.payload, reader_.payload + reader_.length());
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

struct SerialPair::Sync {
    std::mutex mutex;
    std::condition_variable changed;
};

SerialPair::SerialPair() : random_(1), sync_(std::make_unique<Sync>()) {
    for (int i = 0; i < 2; ++i) {
        machines_[i] = std::make_unique<SerialMachine>();
        SerialMachine& m = *machines_[i];
        m.com = i;
        m.settings.baudIndex = DefaultBaudIndex;
        m.settings.base = baseOf(i);
        m.settings.irq = irqOf(i);
        m.settings.uartType = Uart16550;
        // Two PCs' timer counts differ: the handshake needs them to.
        m.rawOffset = i == 0 ? 0 : 12345;
    }
}

SerialPair::~SerialPair() {
    platform::setYieldHook(nullptr);
    platform::timerRemoveRoutine(&SerialPair::relay);
    activePair = nullptr;
    // Each link goes with its own port active, as on its own machine.
    for (auto& m : machines_) {
        delete activeSerialPort;
        activeSerialPort = m->port;
        m->port = nullptr;
        m->link.reset();
    }
    for (int fd : relayFd_)
        if (fd >= 0) close(fd);
}

void SerialPair::cable(SerialFaults faults, uint32_t seed) {
    faults_ = faults;
    random_.seed(seed);
    for (int com = 0; com < 2; ++com) {
        configureUart(com, irqOf(com));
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
    for (int com = 0; com < 2; ++com) {
        platform::ComPortSettings s;
        s.uart = platform::UartType::Uart16550;
        s.irq = irqOf(com);
        s.attachment = platform::ComAttachment::Modem;
        // A telephone number dials this endpoint; COM2 answers on it.
        s.modemEndpoint = "127.0.0.1:" + std::to_string(port);
        platform::configureComPort(com, s);
    }
}

void SerialPair::relay() {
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
            if (faults_.dropPerMille && perMille(random_) < faults_.dropPerMille) {
                ++dropped;
                continue;
            }
            if (faults_.damagePerMille && perMille(random_) < faults_.damagePerMille) {
                b = uint8_t(b ^ (1u << (perMille(random_) % 8)));
                ++damaged;
            }
            out.push_back(b);
        }
        sendAll(relayFd_[to], out.data(), out.size());
    }
}

int SerialPair::current() { return currentMachine; }

void SerialPair::onYield() {
    if (activePair && currentMachine >= 0) activePair->handOn(currentMachine);
}

void SerialPair::leave(int i) { machines_[i]->port = activeSerialPort; }

void SerialPair::enter(int i) {
    currentMachine = i;
    SerialMachine& m = *machines_[i];
    activeSerialPort = m.port;
    uint8_t own = irqOf(m.com), other = irqOf(machines_[1 - i]->com);
    uint8_t mask = platform::inPort(0x21);
    mask = uint8_t(mask | (1u << other));
    mask = m.port ? uint8_t(mask & ~(1u << own)) : uint8_t(mask | (1u << own));
    platform::outPort(0x21, mask);
    if (tickTimer) {
        tickTimer->tick = int32_t(uint32_t(tickTimer->tick) + uint32_t(m.tickOffset - appliedTick_));
        tickTimer->rawCount = int32_t(uint32_t(tickTimer->rawCount) + uint32_t(m.rawOffset - appliedRaw_));
    }
    appliedTick_ = m.tickOffset;
    appliedRaw_ = m.rawOffset;
    if (!m.scriptDone && platform::nowMicros() > deadline_) throw PairTimeout{};
}

void SerialPair::handOn(int from) {
    leave(from);
    int to = 1 - from;
    if (!machines_[to]->exited) {
        std::unique_lock<std::mutex> lock(sync_->mutex);
        turn_ = to;
        sync_->changed.notify_all();
        sync_->changed.wait(lock, [&] { return turn_ == from; });
    }
    enter(from);
}

bool SerialPair::allScriptsDone() const { return machines_[0]->scriptDone && machines_[1]->scriptDone; }

void SerialPair::body(int i, const std::function<void()>& script) {
    {
        std::unique_lock<std::mutex> lock(sync_->mutex);
        sync_->changed.wait(lock, [&] { return started_ && turn_ == i; });
    }
    SerialMachine& m = *machines_[i];
    try {
        enter(i);
        if (script) script();
    } catch (const PairTimeout&) {
        m.error = "timed out";
    } catch (const Error& e) {
        m.error = e.message() ? e.message() : "Error";
    } catch (const std::exception& e) {
        m.error = e.what();
    }
    m.scriptDone = true;
    // Still on the line: the other machine may wait for an acknowledgement.
    uint64_t limit = platform::nowMicros() + 120000000;
    while (!allScriptsDone() && platform::nowMicros() < limit) {
        if (m.link) m.link->poll();
        platform::yield();
    }
    leave(i);
    std::lock_guard<std::mutex> lock(sync_->mutex);
    m.exited = true;
    currentMachine = -1;
    turn_ = 1 - i;
    sync_->changed.notify_all();
}

void SerialPair::run(const std::function<void()>& script0, const std::function<void()>& script1) {
    activePair = this;
    useScriptedPrompts();
    deadline_ = platform::nowMicros() + limitSeconds * 1000000;
    turn_ = 0;
    started_ = false;
    for (auto& m : machines_) m->scriptDone = m->exited = false;
    std::thread t0([&] { body(0, script0); });
    std::thread t1([&] { body(1, script1); });
    platform::setYieldHook(&SerialPair::onYield);
    {
        std::lock_guard<std::mutex> lock(sync_->mutex);
        started_ = true;
    }
    sync_->changed.notify_all();
    t0.join();
    t1.join();
    platform::setYieldHook(nullptr);
    if (tickTimer) {
        tickTimer->tick = int32_t(uint32_t(tickTimer->tick) - uint32_t(appliedTick_));
        tickTimer->rawCount = int32_t(uint32_t(tickTimer->rawCount) - uint32_t(appliedRaw_));
    }
    appliedTick_ = appliedRaw_ = 0;
    activeSerialPort = nullptr;
}
