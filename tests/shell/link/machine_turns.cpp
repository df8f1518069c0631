#include "tests/shell/link/machine_turns.h"

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "framework/files/language.h"
#include "platform/comm/ipx_driver.h"
#include "platform/comm/serial_ports.h"
#include "platform/devices/video_card.h"
#include "platform/machine.h"
#include "shell/link/link.h"
#include "shell/link/serial/serial_port.h"
#include "shell/options/game_options.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

const char* const LinkTestEnvironment::StopWaitingQuestion = "The other player does not answer.";
const char* const LinkTestEnvironment::StopWaitingButtons = "Keep waiting|Stop waiting";
const char* const LinkTestEnvironment::PeerLostNotice = "The connection to the other player has been lost.";
const char* const LinkTestEnvironment::PeerFaultNotice = "The other player's machine broke the rules.";
const char* const LinkTestEnvironment::PeerCannotOpenFormat = "The other player cannot open %s.";
const char* const LinkTestEnvironment::PeerChoseNoFileNotice = "The other player chose no file.";
const char* const LinkTestEnvironment::WaitingNotice = "Waiting for the other player...";
const char* const LinkTestEnvironment::SaveTitle = "Save game";
const char* const LinkTestEnvironment::NoPortText = "No serial port was found.";
const char* const LinkTestEnvironment::CallingText = "Calling the other player... ";
const char* const LinkTestEnvironment::NotConnectedText = "The modem did not connect.";

namespace {

MachineTurns* activeTurns = nullptr;
thread_local int currentMachine = -1;
ScriptedPlayer* lonePlayer = nullptr;
ScriptedPlayer nobody;

struct TurnTimeout {};

// A box or requester that stays up for the hold's ticks: its passes run the idle tasks, and the
// other machines run on meanwhile.
void holdOpen(std::deque<int32_t>& holds) {
    if (holds.empty()) return;
    const uint32_t until = ticksFromNow(holds.front());
    holds.pop_front();
    while (!tickReached(until)) {
        idleTaskList.runAll();
        if (activeTurns && currentMachine >= 0) activeTurns->handOn();
        platform::yield();
    }
}

int playerAsk(const char* message, const char*) {
    ScriptedPlayer& p = currentPlayer();
    p.asked.push_back(message ? message : "");
    p.askedAt.push_back(linkNow());
    holdOpen(p.boxHolds);
    if (p.answers.empty()) return p.defaultAnswer;
    int a = p.answers.front();
    p.answers.pop_front();
    return a;
}

int playerChoose(char* name, size_t size, const char*, int) {
    ScriptedPlayer& p = currentPlayer();
    p.requesterPatterns.push_back(name);
    holdOpen(p.requesterHolds);
    if (p.fileChoices.empty()) return 1;
    std::string choice = p.fileChoices.front();
    p.fileChoices.pop_front();
    if (choice.empty()) return 1;
    std::snprintf(name, size, "%s", choice.c_str());
    return 0;
}

void* playerShow(const char* text) {
    currentPlayer().notices.push_back(text ? text : "");
    return nullptr;
}

void playerHide(void*) { ++currentPlayer().noticesHidden; }

} // namespace

ScriptedPlayer& currentPlayer() {
    if (activeTurns && currentMachine >= 0) return activeTurns->turnMachine(currentMachine);
    return lonePlayer ? *lonePlayer : nobody;
}

void answerAlone(ScriptedPlayer* player) { lonePlayer = player; }

void useScriptedPlayers() { linkPrompts = {playerAsk, playerChoose, playerShow, playerHide}; }

ScriptedPrompts::ScriptedPrompts() {
    lonePlayer = this;
    useScriptedPlayers();
}

ScriptedPrompts::~ScriptedPrompts() {
    resetLinkPrompts();
    if (lonePlayer == this) lonePlayer = nullptr;
}

uint8_t comIrq(int com) { return com == 0 ? 4 : 3; }

// --- Turns ------------------------------------------------------------------------------------

// Whose turn it is, under one lock; each machine's thread sleeps on its own condition until its
// turn comes. A waiting thread uses no processor, so a run costs one core however many machines
// it has, and a hand-over is one wake-up, deterministic under any load.
struct MachineTurns::Sync {
    explicit Sync(size_t count) : wake(count) {}

    void pass(int to) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            turn = to;
        }
        wake[size_t(to)].notify_one();
    }
    void await(int i) {
        std::unique_lock<std::mutex> lock(mutex);
        wake[size_t(i)].wait(lock, [&] { return turn == i; });
    }

    std::mutex mutex;
    int turn = -1;
    std::vector<std::condition_variable> wake;
};

MachineTurns::MachineTurns(HandOver how) : how_(how) {}

MachineTurns::~MachineTurns() {
    if (activeTurns == this) activeTurns = nullptr;
}

int MachineTurns::current() { return currentMachine; }

MachineTurns* MachineTurns::active() { return activeTurns; }

void MachineTurns::onYield() {
    if (activeTurns && currentMachine >= 0) activeTurns->handOn();
}

int MachineTurns::next(int from) const {
    int n = count();
    for (int k = 1; k <= n; ++k) {
        int i = (from + k) % n;
        if (!machines_[size_t(i)]->exited) return i;
    }
    return -1;
}

void MachineTurns::applyClock(int32_t tick, int32_t raw) {
    if (tickTimer) {
        tickTimer->tick = int32_t(uint32_t(tickTimer->tick) + (uint32_t(tick) - uint32_t(appliedTick_)));
        tickTimer->rawCount = int32_t(uint32_t(tickTimer->rawCount) + (uint32_t(raw) - uint32_t(appliedRaw_)));
    }
    appliedTick_ = tick;
    appliedRaw_ = raw;
}

void MachineTurns::enter(int i) {
    currentMachine = i;
    TurnMachine& m = turnMachine(i);
    applyClock(m.tickOffset, m.rawOffset);
    if (m.com >= 0) {
        activeSerialPort = m.port;
        uint8_t mask = platform::inPort(0x21);
        for (const TurnMachine* other : machines_)
            if (other != &m && other->com >= 0) mask = uint8_t(mask | (1u << comIrq(other->com)));
        uint8_t own = uint8_t(1u << comIrq(m.com));
        mask = m.port ? uint8_t(mask & ~own) : uint8_t(mask | own);
        platform::outPort(0x21, mask);
    }
    if (m.ipxCard >= 0) platform::selectIpxCard(m.ipxCard);
    if (!m.directory.empty()) std::filesystem::current_path(m.directory);
    restore(i);
    if (!m.scriptDone && platform::nowMicros() > deadline_) throw TurnTimeout{};
}

void MachineTurns::leave(int i) {
    TurnMachine& m = turnMachine(i);
    if (m.com >= 0) m.port = activeSerialPort;
}

void MachineTurns::handOn() {
    int from = currentMachine;
    if (from >= 0) leave(from);
    if (how_ == HandOver::WhenAsked)
        for (int i = 0; i < count(); ++i)
            if (machines_[size_t(i)]->exited) linger(i);
    if (from < 0) return;  // between runs
    int to = next(from);
    if (to != from && to >= 0) {
        sync_->pass(to);
        sync_->await(from);
    }
    enter(from);
}

bool MachineTurns::allScriptsDone() const {
    for (const TurnMachine* m : machines_)
        if (!m->scriptDone) return false;
    return true;
}

void MachineTurns::body(int i, const std::function<void()>& script) {
    sync_->await(i);
    TurnMachine& m = turnMachine(i);
    try {
        enter(i);
        if (script) script();
    } catch (const TurnTimeout&) {
        m.error = "timed out";
    } catch (const Error& e) {
        m.error = e.message() ? e.message() : "Error";
    } catch (const std::exception& e) {
        m.error = e.what();
    } catch (...) {
        m.error = "an exception of an unknown type";
    }
    m.scriptDone = true;
    try {
        while (how_ == HandOver::AtEveryYield && !allScriptsDone() && platform::nowMicros() <= deadline_) {
            linger(i);
            platform::yield();
        }
    } catch (const TurnTimeout&) {
    } catch (const Error&) {
    }
    leave(i);
    m.exited = true;
    currentMachine = -1;
    int to = next(i);
    if (to >= 0) sync_->pass(to);
}

void MachineTurns::run(const std::vector<std::function<void()>>& scripts) {
    activeTurns = this;
    LinkPrompts savedPrompts = linkPrompts;
    useScriptedPlayers();
    std::filesystem::path directory = std::filesystem::current_path();
    deadline_ = platform::nowMicros() + limitSeconds * 1000000;
    sync_ = std::make_unique<Sync>(machines_.size());
    for (TurnMachine* m : machines_) m->scriptDone = m->exited = false;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < machines_.size(); ++i)
        threads.emplace_back([this, i, &scripts] { body(int(i), i < scripts.size() ? scripts[i] : nullptr); });
    if (how_ == HandOver::AtEveryYield) platform::setYieldHook(&MachineTurns::onYield);
    sync_->pass(0);
    for (std::thread& t : threads) t.join();
    platform::setYieldHook(nullptr);
    applyClock(0, 0);
    bool anyPort = false, anyCard = false, anyDirectory = false;
    for (const TurnMachine* m : machines_) {
        anyPort = anyPort || m->com >= 0;
        anyCard = anyCard || m->ipxCard >= 0;
        anyDirectory = anyDirectory || !m->directory.empty();
    }
    // Each machine keeps its open port; none is active between runs.
    if (anyPort) activeSerialPort = nullptr;
    if (anyCard) platform::selectIpxCard(0);
    if (anyDirectory) std::filesystem::current_path(directory);
    linkPrompts = savedPrompts;
    activeTurns = nullptr;
}

// --- Environment ------------------------------------------------------------------------------

LinkTestEnvironment::LinkTestEnvironment() {
    platform::resetHeadless();
    for (int com = 0; com < platform::ComPortCount; ++com) platform::configureComPort(com, platform::ComPortSettings{});
    timer_ = std::make_unique<TickTimer>();
    resetLanguageForTest();
    std::filesystem::create_directories("install/dbdata");
    writeHostFile("install.dat", buildInstallFile(directory() + "/install"));
    writeHostFile("install/dbdata/language.ENG", buildLanguageFile({{texts::Ok, "OK"},
                                                                    {texts::SaveGame, SaveTitle},
                                                                    {texts::Cancel, "Cancel"},
                                                                    {texts::LinkLost, PeerLostNotice},
                                                                    {texts::PeerFault, PeerFaultNotice},
                                                                    {texts::PeerCannotOpenFile, PeerCannotOpenFormat},
                                                                    {texts::PeerChoseNoFile, PeerChoseNoFileNotice},
                                                                    {texts::StopWaitingQuestion, StopWaitingQuestion},
                                                                    {texts::StopWaitingButtons, StopWaitingButtons},
                                                                    {texts::WaitingForPeer, WaitingNotice},
                                                                    {texts::NoSerialPort, NoPortText},
                                                                    {texts::CallingPeer, CallingText},
                                                                    {texts::Dial, "Dial"},
                                                                    {texts::Answer, "Answer"},
                                                                    {texts::ModemNotConnected, NotConnectedText},
                                                                    {texts::ResettingModem, "Resetting the modem..."},
                                                                    {texts::WaitingForCall, "Waiting for a call..."}}));
    // Loaded now, while "install.dat" is in the current directory: the machines of a run each
    // have a directory of their own.
    getString(texts::Ok);
    resetLinkPrompts();
    resetRefusalLog();
}

LinkTestEnvironment::~LinkTestEnvironment() {
    delete activeSerialPort;
    activeSerialPort = nullptr;
    resetLinkPrompts();
    resetLanguageForTest();
    gameOptions = nullptr;
    timer_.reset();
    platform::resetHeadless();
}
