#include "platform/machine.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/comm/serial_ports.h"
#include "platform/internal.h"
#include "platform/devices/sound_device.h"
#include "platform/printable_text.h"
#include "platform/settings_check.h"
#include "platform/timer_service.h"
#include "platform/devices/video_card.h"

namespace platform {
namespace {

constexpr uint32_t ConventionalBytes = 0xA0000;   // 640 KB
constexpr uint16_t FirstFreeParagraph = 0x1000;   // below: the "DOS and the extender"

// The window when a display can be opened, else headless.
const detail::Backend* const Backends[] = {&detail::sdlBackend, &detail::headlessBackend};

struct MachineState {
    bool initialised = false;
    const detail::Backend* backend = &detail::headlessBackend;
    std::chrono::steady_clock::time_point realStart;
    bool interrupts = true;
    bool inYield = false;
    uint32_t freeMemory = 16u << 20;
    bool breakIgnored = false;
    bool criticalFail = false;
    CloseHandler closeHandler = nullptr;
    const char* programName = "mrk";
    YieldHook yieldHook = nullptr;

    std::vector<uint8_t> conventional = std::vector<uint8_t>(ConventionalBytes);
    struct Block { uint16_t segment, paragraphs, selector; };
    std::vector<Block> blocks;
    uint16_t nextSelector = 0x100;
};

MachineState& state() {
    static MachineState s;
    return s;
}

void resetDevices() {
    MachineState& s = state();
    s.interrupts = true;
    s.blocks.clear();
    std::fill(s.conventional.begin(), s.conventional.end(), 0);
    detail::timerReset();
    detail::videoReset();
    detail::keyboardReset();
    detail::mouseReset();
    detail::serialReset();
    detail::ipxReset();
}

} // namespace

void init() {
    MachineState& s = state();
    if (s.initialised) return;
    s.initialised = true;
    s.realStart = std::chrono::steady_clock::now();
    // A pipe whose reader has gone (MRK_HASH, MRK_AUDIO) fails the write, and the program says
    // so, instead of the signal ending it.
    signal(SIGPIPE, SIG_IGN);
    detail::checkSettings();
    if (const char* mem = getenv("MRK_FREE_MEMORY")) s.freeMemory = uint32_t(strtoul(mem, nullptr, 0));
    resetDevices();
    const char* wanted = getenv("MRK_BACKEND");
    if (!wanted || !*wanted) {
        for (const detail::Backend* b : Backends) {
            if (b->open()) {
                s.backend = b;
                break;
            }
        }
        return;
    }
    for (const detail::Backend* b : Backends) {
        if (strcmp(wanted, b->name) != 0) continue;
        if (!b->open()) detail::stopRun(BackendFailedStatus, "MRK_BACKEND=%s: %s", wanted, b->cannotOpen);
        s.backend = b;
        return;
    }
    detail::stopRun(BackendFailedStatus, "MRK_BACKEND=%s: no such back-end (headless or sdl)", wanted);
}

void resetHeadless() {
    MachineState& s = state();
    if (s.initialised) s.backend->close();
    s.initialised = true;
    s.backend = &detail::headlessBackend;
    s.backend->reset();
    s.closeHandler = nullptr;
    s.yieldHook = nullptr;
    s.freeMemory = 16u << 20;
    resetDevices();
}

void shutdown() {
    MachineState& s = state();
    if (!s.initialised) return;
    s.backend->close();
    s.backend = &detail::headlessBackend;
}

BackendKind backend() {
    init();
    return state().backend->kind;
}

uint64_t nowMicros() {
    init();
    return state().backend->now();
}

void yield() {
    init();
    MachineState& s = state();
    if (s.inYield) return;   // a routine that waits cannot make interrupts nest
    s.inYield = true;

    const detail::Backend& b = *s.backend;
    uint64_t now = b.now();
    b.pumpInput(now);
    detail::audioPump(now);   // the card plays on while time passes, interrupts or not
    detail::serialPoll(now);
    if (s.interrupts) {
        detail::mouseDeliver();
        detail::runTimerRoutines(now);
        detail::picDeliver();
        detail::ipxPoll();
    }
    b.present(now);
    b.idle(now);

    s.inYield = false;
    if (s.yieldHook) s.yieldHook();
}

void restUntil(RestCheck due, void* context) {
    init();
    MachineState& s = state();
    const detail::Backend& b = *s.backend;
    if (!b.rest || !due || s.inYield || !s.interrupts || s.yieldHook || detail::linkMediumInUse()) return;
    s.inYield = true;
    b.rest(due, context);
    s.inYield = false;
}

void setYieldHook(YieldHook hook) { state().yieldHook = hook; }

bool pictureWanted() {
    init();
    const detail::Backend& b = *state().backend;
    return b.pictureWanted(b.now());
}

void sleepUntil(uint64_t micros) {
    init();
    const detail::Backend& b = *state().backend;
    if (b.sleepUntil && !state().inYield) b.sleepUntil(micros);
}

void disableInterrupts() { state().interrupts = false; }
void enableInterrupts() { state().interrupts = true; }
bool interruptsEnabled() { return state().interrupts; }

bool simulateRealModeInterrupt(uint8_t vector, RealModeRegs& regs) {
    init();
    switch (vector) {
    case 0x10: return detail::videoInterrupt(regs);
    case 0x33: return detail::mouseInterrupt(regs);
    case 0x2F:
    case 0x7A: return detail::ipxInterrupt(vector, regs);
    default: return false;
    }
}

bool allocateDosMemory(uint16_t paragraphs, uint16_t& segment, uint16_t& selector) {
    init();
    MachineState& s = state();
    segment = 0;
    selector = 0;
    if (paragraphs == 0) return false;
    // First fit over the blocks in address order.
    uint32_t candidate = FirstFreeParagraph;
    size_t insertAt = 0;
    std::vector<MachineState::Block>& b = s.blocks;
    for (; insertAt < b.size(); ++insertAt) {
        if (candidate + paragraphs <= b[insertAt].segment) break;
        candidate = uint32_t(b[insertAt].segment) + b[insertAt].paragraphs;
    }
    if (candidate + paragraphs > ConventionalBytes / 16) return false;
    MachineState::Block block{uint16_t(candidate), paragraphs, s.nextSelector};
    s.nextSelector = uint16_t(s.nextSelector + 8);
    if (s.nextSelector < 0x100) s.nextSelector = 0x100;
    b.insert(b.begin() + long(insertAt), block);
    segment = block.segment;
    selector = block.selector;
    return true;
}

bool freeDosMemory(uint16_t selector) {
    MachineState& s = state();
    for (size_t i = 0; i < s.blocks.size(); ++i) {
        if (s.blocks[i].selector == selector) {
            s.blocks.erase(s.blocks.begin() + long(i));
            return true;
        }
    }
    return false;
}

uint8_t* mapLinear(uint32_t linear, uint32_t length, bool forWrite) {
    init();
    MachineState& s = state();
    uint64_t end = uint64_t(linear) + length;
    if (end <= ConventionalBytes) return s.conventional.data() + linear;
    if (linear >= 0xA0000 && end <= 0xC0000) return detail::videoWindow(linear, length, forWrite);
    return nullptr;
}

uint32_t largestFreeBlock() {
    init();
    return state().freeMemory;
}
void setLargestFreeBlock(uint32_t bytes) { state().freeMemory = bytes; }

void ignoreBreak() {
    MachineState& s = state();
    if (s.breakIgnored) return;
    s.breakIgnored = true;
    signal(SIGINT, SIG_IGN);
}
void failCriticalErrors() { state().criticalFail = true; }
bool breakIgnored() { return state().breakIgnored; }

void setCloseHandler(CloseHandler handler) { state().closeHandler = handler; }

void setProgramName(const char* name) { state().programName = name; }
const char* programName() { return state().programName; }

namespace {

void sayLine(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(std::max(length, 0)));
    fprintf(stderr, "%s: %s\n", state().programName, printableText(text).c_str());
}

} // namespace

void sayOnStderr(const char* format, ...) {
    va_list args;
    va_start(args, format);
    sayLine(format, args);
    va_end(args);
}

namespace detail {
void stopRun(int status, const char* format, ...) {
    fflush(stdout);
    va_list args;
    va_start(args, format);
    sayLine(format, args);
    va_end(args);
    // What the back-end writes at the end (an audio recording) is completed.
    if (state().backend) state().backend->close();
    _exit(status);
}

const Backend& backendInUse() {
    init();
    return *state().backend;
}

bool linkMediumInUse() {
    for (int port = 0; port < 4; ++port)
        if (comConnected(port)) return true;
    return ipxSocketsOpen();
}

uint64_t realMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - state().realStart).count());
}

void requestClose() {
    CloseHandler handler = state().closeHandler;
    if (handler) {
        handler();
        return;
    }
    fflush(stdout);
    shutdown();
    _exit(0);
}

uint64_t pitTicksAt(uint64_t micros) {
    return (micros / 1000000) * PitFrequency + (micros % 1000000) * PitFrequency / 1000000;
}

uint64_t microsForPitTicks(uint64_t ticks) {
    return (ticks / PitFrequency) * 1000000 + ((ticks % PitFrequency) * 1000000 + PitFrequency - 1) / PitFrequency;
}
} // namespace detail

} // namespace platform
