#include "tests/shell/link/link_pair.h"

#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "platform/machine.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

const char* const LinkTestEnvironment::StopWaitingQuestion = "The other player does not answer.";
const char* const LinkTestEnvironment::StopWaitingButtons = "Keep waiting|Stop waiting";
const char* const LinkTestEnvironment::PeerLostNotice = "The connection to the other player has been lost.";
const char* const LinkTestEnvironment::WaitingNotice = "Waiting for the other player...";
const char* const LinkTestEnvironment::SaveTitle = "Save game";

LinkTestEnvironment::LinkTestEnvironment() {
    platform::resetHeadless();
    timer_ = std::make_unique<TickTimer>();
    resetLanguageForTest();
    std::filesystem::create_directories("install/dbdata");
    writeHostFile("install.dat", buildInstallFile(directory() + "/install"));
    writeHostFile("install/dbdata/language.ENG", buildLanguageFile({{texts::Ok, "OK"},
                                                            {texts::SaveGame, SaveTitle},
                                                            {texts::LinkLost, PeerLostNotice},
                                                            {texts::StopWaitingQuestion, StopWaitingQuestion},
                                                            {texts::StopWaitingButtons, StopWaitingButtons},
                                                            {texts::WaitingForPeer, WaitingNotice}}));
    // Loaded now, while "install.dat" is in the current directory: a pair's machines each
    // have a directory of their own.
    getString(texts::Ok);
    resetLinkPrompts();
}

LinkTestEnvironment::~LinkTestEnvironment() {
    resetLinkPrompts();
    resetLanguageForTest();
    gameOptions = nullptr;
}

namespace {

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}
uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

constexpr size_t HeaderSize = 8;

LinkPair* activePair = nullptr;
ScriptedPrompts* activePrompts = nullptr;
thread_local int currentSide = -1;

struct FixtureTimeout {};

template <class Script>
int askFrom(Script& s, const char* message) {
    s.asked.push_back(message ? message : "");
    s.askedAt.push_back(linkNow());
    if (s.answers.empty()) return s.defaultAnswer;
    int a = s.answers.front();
    s.answers.pop_front();
    return a;
}

template <class Script>
int chooseFrom(Script& s, char* name, size_t size) {
    s.requesterPatterns.push_back(name);
    if (s.fileChoices.empty()) return 1;
    std::string choice = s.fileChoices.front();
    s.fileChoices.pop_front();
    if (choice.empty()) return 1;
    std::snprintf(name, size, "%s", choice.c_str());
    return 0;
}

int pairAsk(const char* message, const char*) { return askFrom(activePair->machine(currentSide), message); }
int pairChoose(char* name, size_t size, const char*, int) {
    return chooseFrom(activePair->machine(currentSide), name, size);
}
void* pairShowWaiting(const char*) {
    ++activePair->machine(currentSide).waitingShown;
    return nullptr;
}
void pairHideWaiting(void*) { ++activePair->machine(currentSide).waitingHidden; }

int singleAsk(const char* message, const char*) { return askFrom(*activePrompts, message); }
int singleChoose(char* name, size_t size, const char*, int) { return chooseFrom(*activePrompts, name, size); }
void* singleShowWaiting(const char*) {
    ++activePrompts->waitingShown;
    return nullptr;
}
void singleHideWaiting(void*) { ++activePrompts->waitingHidden; }

} // namespace

ScriptedPrompts::ScriptedPrompts() {
    activePrompts = this;
    linkPrompts = {singleAsk, singleChoose, singleShowWaiting, singleHideWaiting};
}

ScriptedPrompts::~ScriptedPrompts() {
    resetLinkPrompts();
    activePrompts = nullptr;
}

int PairedLink::transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence) {
    WireFrame frame;
    frame.bytes.push_back(type);
    put16(frame.bytes, length);
    frame.bytes.push_back(ackRequest);
    put32(frame.bytes, sequence);
    if (length) frame.bytes.insert(frame.bytes.end(), payload, payload + length);
    put32(frame.bytes, crc32(frame.bytes.data(), frame.bytes.size()));
    ++transmitted;
    transmittedTypes.push_back(type);
    pair_.send(side_, std::move(frame));
    return 0;
}

void PairedLink::drain() {
    std::deque<WireFrame>& inbox = pair_.machine(side_).inbox;
    int32_t now = pair_.baseNow();
    for (auto it = inbox.begin(); it != inbox.end();) {
        if (it->deliverAt - now > 0) {
            ++it;
            continue;
        }
        WireFrame frame = std::move(*it);
        it = inbox.erase(it);
        const std::vector<uint8_t>& b = frame.bytes;
        // The frame check: a damaged frame is dropped whole.
        if (b.size() < HeaderSize + 4) continue;
        if (crc32(b.data(), b.size() - 4) != get32(b.data() + b.size() - 4)) continue;
        uint32_t length = get16(&b[1]);
        if (HeaderSize + length + 4 != b.size()) continue;
        receiveFrame(b[0], length ? &b[HeaderSize] : nullptr, length, b[3], get32(&b[4]));
        // Delivery may have sent an acknowledgement into the other inbox: nothing else here.
        now = pair_.baseNow();
    }
}

void PairedLink::poll() {
    drain();
    pair_.passBaton(side_);
}

LinkPair::LinkPair(uint32_t seed) : random_(seed) {
    for (int side = 0; side < 2; ++side) {
        machines_[side] = std::make_unique<PairedMachine>();
        PairedMachine& m = *machines_[side];
        delete m.options.link;
        m.link = new PairedLink(*this, side);
        m.link->master = side == 0;
        m.link->connected = 1;
        m.options.link = m.link;
        m.options.players = 2;
        m.options.ownSide = uint8_t(side + 1);
        m.directory = env_.directory() + "/machine" + std::to_string(side);
        std::filesystem::create_directories(m.directory);
        m.clockOffset = side == 0 ? 0 : 12345;
    }
}

LinkPair::~LinkPair() {
    applyClockOffset(0);
    activePair = nullptr;
    gameOptions = nullptr;
}

void LinkPair::applyClockOffset(int32_t offset) {
    if (tickTimer) tickTimer->tick = int32_t(uint32_t(tickTimer->tick) + (uint32_t(offset) - uint32_t(appliedOffset_)));
    appliedOffset_ = offset;
}

int LinkPair::current() { return currentSide; }

void LinkPair::send(int from, WireFrame frame) {
    std::uniform_int_distribution<int> percent(0, 99);
    if (faults.dropPercent && percent(random_) < faults.dropPercent) return;
    int copies = 1;
    if (faults.duplicatePercent && percent(random_) < faults.duplicatePercent) copies = 2;
    for (int c = 0; c < copies; ++c) {
        WireFrame f = frame;
        f.deliverAt = baseNow();
        if (faults.maxDelayTicks > 0)
            f.deliverAt += std::uniform_int_distribution<int32_t>(0, faults.maxDelayTicks)(random_);
        if (faults.damagePercent && percent(random_) < faults.damagePercent) {
            size_t bit = std::uniform_int_distribution<size_t>(0, f.bytes.size() * 8 - 1)(random_);
            f.bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        machines_[1 - from]->inbox.push_back(std::move(f));
    }
}

void LinkPair::inject(int side, uint8_t type, const std::vector<uint8_t>& payload, uint8_t ackRequest,
                      uint32_t sequence, uint32_t length) {
    PairedMachine& m = machine(side);
    if (m.options.link != m.link) return;  // that link was given up
    if (length == UINT32_MAX) length = uint32_t(payload.size());
    m.link->deliver(type, payload.empty() ? nullptr : payload.data(), length, ackRequest, sequence);
}

void LinkPair::enter(int side) {
    currentSide = side;
    PairedMachine& m = *machines_[side];
    gameOptions = &m.options;
    applyClockOffset(m.clockOffset);
    std::filesystem::current_path(m.directory);
    if (baseNow() - deadline_ > 0) throw FixtureTimeout{};
}

void LinkPair::passBaton(int from) {
    int other = 1 - from;
    PairedMachine& peer = *machines_[other];
    if (peer.finished) {
        // A machine whose script has ended still answers on its medium.
        if (peer.options.link == peer.link) peer.link->drain();
        enter(from);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    turn_ = other;
    turnChanged_.notify_all();
    turnChanged_.wait(lock, [&] { return turn_ == from; });
    lock.unlock();
    enter(from);
}

void LinkPair::body(int side, const std::function<void()>& script) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        turnChanged_.wait(lock, [&] { return turn_ == side; });
    }
    PairedMachine& m = *machines_[side];
    try {
        enter(side);
        if (script) script();
    } catch (const FixtureTimeout&) {
        m.error = "timed out";
    } catch (const Error& e) {
        m.error = e.message() ? e.message() : "Error";
    } catch (const std::exception& e) {
        m.error = e.what();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    m.finished = true;
    turn_ = 1 - side;
    turnChanged_.notify_all();
}

void LinkPair::run(const std::function<void()>& script0, const std::function<void()>& script1) {
    activePair = this;
    linkPrompts = {pairAsk, pairChoose, pairShowWaiting, pairHideWaiting};
    deadline_ = baseNow() + (tickLimit ? tickLimit : 600 * TicksPerSecond);
    turn_ = 0;
    machines_[0]->finished = machines_[1]->finished = false;
    std::thread t0([&] { body(0, script0); });
    std::thread t1([&] { body(1, script1); });
    t0.join();
    t1.join();
    applyClockOffset(0);
    std::filesystem::current_path(env_.directory());
    currentSide = -1;
    gameOptions = nullptr;
    resetLinkPrompts();
}
