#include "framework/core/tick_timer.h"

#include "framework/sound/kit_timer.h"
#include "platform/machine.h"

TickTimer* tickTimer = nullptr;

namespace {
constexpr uint32_t TickTimerDivisor = 3728;
constexpr int32_t CallsPerTick = 4;
} // namespace

TickTimer::TickTimer() {
    tickTimer = this;
    timerInit();
    timerAddRoutine(&TickTimer::onTimer, TickTimerDivisor);
}

TickTimer::~TickTimer() {
    timerClose();
    if (tickTimer == this) tickTimer = nullptr;
}

void TickTimer::onTimer() {
    TickTimer* timer = tickTimer;
    if (!timer) return;
    // Counted in unsigned arithmetic: the counters wrap after months, never overflow.
    timer->rawCount = static_cast<int32_t>(static_cast<uint32_t>(timer->rawCount) + 1);
    if (timer->rawCount % CallsPerTick == 0 && !timer->frozen)
        timer->tick = static_cast<int32_t>(static_cast<uint32_t>(timer->tick) + 1);
}

uint64_t TickTimer::microsUntilNextTick() const {
    // The call that makes the count a multiple of four moves the tick.
    const uint32_t calls = uint32_t(CallsPerTick) - uint32_t(rawCount) % uint32_t(CallsPerTick);
    return platform::timerMicrosUntilCall(&TickTimer::onTimer, calls);
}

namespace {
// Ticks from `from` to `to`, correct across the wrap of the counter.
int32_t ticksBetween(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}
} // namespace

void TickTimer::waitTicks(int32_t n) {
    uint8_t wasFrozen = frozen;
    frozen = 0;
    int32_t start = tick;
    while (ticksBetween(start, tick) < n) platform::yield();
    frozen = wasFrozen;
}

bool TickTimer::paceFrame(int32_t n, bool (*stop)()) {
    uint8_t wasFrozen = frozen;
    frozen = 0;
    int32_t entry = tick;
    int32_t base = lastPacedTick != 0 ? lastPacedTick : entry;
    bool stopped = false;
    while (tick == entry || ticksBetween(base, tick) < n) {
        platform::yield();
        if (stop && stop()) {
            stopped = true;
            break;
        }
    }
    lastPacedTick = tick;
    frozen = wasFrozen;
    return stopped;
}
