#include "tests/shell/link/machine_turns.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "framework/core/error.h"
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

// The address sanitizer is told of every switch of stacks.
#if defined(__SANITIZE_ADDRESS__)
#define MRK_ANNOTATE_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRK_ANNOTATE_STACKS 1
#endif
#endif
#ifdef MRK_ANNOTATE_STACKS
#include <sanitizer/common_interface_defs.h>
#else
#define MRK_ANNOTATE_STACKS 0
#endif

const char* const LinkTestEnvironment::StopWaitingQuestion = "The other player does not answer.";
const char* const LinkTestEnvironment::StopWaitingButtons = "Keep waiting|Stop waiting";
const char* const LinkTestEnvironment::PeerLostNotice = "The connection to the other player has been lost.";
const char* const LinkTestEnvironment::WaitingNotice = "Waiting for the other player...";
const char* const LinkTestEnvironment::SaveTitle = "Save game";
const char* const LinkTestEnvironment::NoPortText = "No serial port was found.";
const char* const LinkTestEnvironment::CallingText = "Calling the other player... ";
const char* const LinkTestEnvironment::NotConnectedText = "The modem did not connect.";

namespace {

MachineTurns* activeTurns = nullptr;
int currentMachine = -1;
ScriptedPlayer* lonePlayer = nullptr;
ScriptedPlayer nobody;

struct TurnTimeout {};

int playerAsk(const char* message, const char*) {
    ScriptedPlayer& p = currentPlayer();
    p.asked.push_back(message ? message : "");
    p.askedAt.push_back(linkNow());
    if (p.answers.empty()) return p.defaultAnswer;
    int a = p.answers.front();
    p.answers.pop_front();
    return a;
}

int playerChoose(char* name, size_t size, const char*, int) {
    ScriptedPlayer& p = currentPlayer();
    p.requesterPatterns.push_back(name);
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

// Each machine's script runs on a stack of its own in the test's one thread, and a hand-over
// switches stacks. A hand-over happens at every yield, hundreds of thousands of times a run:
// waking another thread costs more the busier the processors are (and spinning for it steals
// them from other tests), a switch of stacks costs the same on an idle machine and a loaded one.
namespace {

// The same as a thread's.
constexpr size_t ScriptStackSize = size_t(8) << 20;

} // namespace

struct MachineTurns::Sync {
    // One flow of control: a machine's script, or the test that runs them.
    struct Flow {
        Flow() = default;
        Flow(const Flow&) = delete;
        Flow& operator=(const Flow&) = delete;
        ~Flow() {
            if (mapping) munmap(mapping, mapped);
        }

        ucontext_t context{};
        void* mapping = nullptr;  // the stack of a machine's script, with a guard page below it
        size_t mapped = 0;
        // The stack as the address sanitizer is told of it; the test's own is learnt on leaving it.
        const void* bottom = nullptr;
        size_t size = 0;
        void* fakeStack = nullptr;
        // The exceptions being handled and thrown (the runtime keeps them a thread): a script may
        // hand on inside a handler while another's handler is open.
        alignas(void*) unsigned char exceptions[2 * sizeof(void*)] = {};
    };

    Sync(MachineTurns& turns, const std::vector<std::function<void()>>& scripts)
        : turns(turns), scripts(scripts), machines(turns.machines_.size()) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        for (size_t i = 0; i < machines.size(); ++i) {
            Flow& f = machines[i];
            void* mapping = mmap(nullptr, ScriptStackSize + page, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (mapping == MAP_FAILED) throw std::runtime_error("no stack for a machine's script");
            f.mapping = mapping;
            f.mapped = ScriptStackSize + page;
            mprotect(f.mapping, page, PROT_NONE);  // an overflow faults instead of writing below
            f.bottom = static_cast<char*>(f.mapping) + page;
            f.size = ScriptStackSize;
            getcontext(&f.context);
            f.context.uc_stack.ss_sp = const_cast<void*>(f.bottom);
            f.context.uc_stack.ss_size = f.size;
            f.context.uc_link = nullptr;
            makecontext(&f.context, reinterpret_cast<void (*)()>(&Sync::start), 1, int(i));
        }
    }

    // From the test, into machine 0; back when every script has ended.
    void runAll() { switchTo(test, machines[0], false); }
    // From a running machine to another, back on this machine's next turn.
    void pass(int from, int to) { switchTo(machines[size_t(from)], machines[size_t(to)], false); }
    // From a machine whose script has ended, for good: to the next one, or back to the test.
    [[noreturn]] void leaveFor(int from, int to) {
        switchTo(machines[size_t(from)], to >= 0 ? machines[size_t(to)] : test, true);
        std::abort();  // a machine that has ended never runs again
    }

    // Each machine's directory, entered at every turn: through a handle kept open, as a lockstep
    // run hands over many thousand times and a path is looked up again each time.
    void enterDirectory(int i, const std::string& path) {
        Directory& d = directories[size_t(i)];
        if (d.path != path) {
            if (d.handle >= 0) close(d.handle);
            d.path = path;
            d.handle = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (d.handle < 0 || fchdir(d.handle) != 0) std::filesystem::current_path(path);
    }
    ~Sync() {
        for (const Directory& d : directories)
            if (d.handle >= 0) close(d.handle);
    }

    struct Directory {
        std::string path;
        int handle = -1;
    };

    MachineTurns& turns;
    const std::vector<std::function<void()>>& scripts;
    std::vector<Flow> machines;
    std::vector<Directory> directories = std::vector<Directory>(machines.size());
    Flow test;
    Flow* leaving = nullptr;

private:
    static void start(int i) {
        Sync& sync = *activeTurns->sync_;
        sync.arrived(nullptr);
        sync.turns.body(i, size_t(i) < sync.scripts.size() ? sync.scripts[size_t(i)] : std::function<void()>());
    }

    void switchTo(Flow& from, Flow& to, bool fromEnds) {
        std::memcpy(from.exceptions, abi::__cxa_get_globals(), sizeof from.exceptions);
        std::memcpy(abi::__cxa_get_globals(), to.exceptions, sizeof to.exceptions);
        leaving = &from;
#if MRK_ANNOTATE_STACKS
        __sanitizer_start_switch_fiber(fromEnds ? nullptr : &from.fakeStack, to.bottom, to.size);
#else
        (void)fromEnds;
#endif
        swapcontext(&from.context, &to.context);
        arrived(from.fakeStack);
    }

    void arrived(void* fakeStack) {
#if MRK_ANNOTATE_STACKS
        const void* bottom = nullptr;
        size_t size = 0;
        __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
        if (leaving && !leaving->bottom) {
            leaving->bottom = bottom;
            leaving->size = size;
        }
#else
        (void)fakeStack;
#endif
    }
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
    if (!m.directory.empty()) sync_->enterDirectory(i, m.directory);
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
    if (to != from && to >= 0) sync_->pass(from, to);
    enter(from);
}

bool MachineTurns::allScriptsDone() const {
    for (const TurnMachine* m : machines_)
        if (!m->scriptDone) return false;
    return true;
}

void MachineTurns::body(int i, const std::function<void()>& script) {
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
    sync_->leaveFor(i, next(i));
}

void MachineTurns::run(const std::vector<std::function<void()>>& scripts) {
    activeTurns = this;
    LinkPrompts savedPrompts = linkPrompts;
    useScriptedPlayers();
    std::filesystem::path directory = std::filesystem::current_path();
    deadline_ = platform::nowMicros() + limitSeconds * 1000000;
    for (TurnMachine* m : machines_) m->scriptDone = m->exited = false;
    sync_ = std::make_unique<Sync>(*this, scripts);
    if (how_ == HandOver::AtEveryYield) platform::setYieldHook(&MachineTurns::onYield);
    if (!machines_.empty()) sync_->runAll();
    sync_.reset();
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
