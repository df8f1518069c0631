/*
 * Runs up to MaxTimerRoutines callbacks, each every divisor PIT input ticks, from state held in a
 * single function-local static. timerInit must come first: timerAddRoutine refuses routines while
 * the service is inactive, and it sets each first call one divisor after now.
 * detail::runTimerRoutines is given the current time and calls every routine that is due, earliest
 * first, advancing each by its divisor. The queries turn due ticks into microseconds with the
 * detail helpers.
 */
#include "platform/timer_service.h"

#include <algorithm>

#include "platform/internal.h"
#include "platform/machine.h"

namespace platform {
namespace {

struct Routine {
    TimerRoutine routine;
    uint32_t divisor;
    uint64_t nextDue;   // in PIT input ticks since init
};

struct TimerState {
    bool active = false;
    Routine routines[MaxTimerRoutines];
    int count = 0;
    // Set while routines are being called, so a routine that leads back into runTimerRoutines
    // returns at once.
    bool running = false;
};

TimerState& timers() {
    static TimerState t;
    return t;
}

// A real machine loses ticks while it cannot take interrupts; more than a second behind, the
// service skips ahead instead of calling every routine thousands of times.
constexpr uint64_t MaxBacklog = PitFrequency;

} // namespace

void timerInit() {
    init();
    timers().active = true;
}

void timerClose() {
    TimerState& t = timers();
    t.active = false;
    t.count = 0;
}

bool timerActive() { return timers().active; }

bool timerAddRoutine(TimerRoutine routine, uint32_t divisor) {
    TimerState& t = timers();
    if (!t.active || !routine || t.count >= MaxTimerRoutines) return false;
    // Values above 65536 are clamped to 65536 too.
    if (divisor == 0 || divisor > 65536) divisor = 65536;
    uint64_t now = detail::pitTicksAt(nowMicros());
    t.routines[t.count++] = Routine{routine, divisor, now + divisor};
    return true;
}

void timerRemoveRoutine(TimerRoutine routine) {
    TimerState& t = timers();
    for (int i = 0; i < t.count; ++i) {
        if (t.routines[i].routine == routine) {
            // Shifting down keeps the order of addition; --i checks the element moved into slot i,
            // so duplicate entries are all removed.
            for (int j = i + 1; j < t.count; ++j) t.routines[j - 1] = t.routines[j];
            --t.count;
            --i;
        }
    }
}

uint64_t timerMicrosUntilDue() {
    TimerState& t = timers();
    if (!t.active || t.count == 0) return UINT64_MAX;
    uint64_t next = UINT64_MAX;
    for (int i = 0; i < t.count; ++i) next = std::min(next, t.routines[i].nextDue);
    uint64_t now = nowMicros();
    uint64_t dueAt = detail::microsForPitTicks(next);
    return dueAt > now ? dueAt - now : 0;
}

uint64_t timerMicrosUntilBatchDue(uint64_t slackMicros) {
    TimerState& t = timers();
    if (!t.active || t.count == 0) return UINT64_MAX;
    uint64_t first = UINT64_MAX;
    for (int i = 0; i < t.count; ++i) first = std::min(first, t.routines[i].nextDue);
    const uint64_t now = nowMicros();
    if (detail::microsForPitTicks(first) <= now) return 0;
    // The slack is turned into ticks: 1000 microseconds is 1193 ticks.
    const uint64_t limit = first + slackMicros * PitFrequency / 1000000;
    uint64_t last = first;
    for (int i = 0; i < t.count; ++i) {
        const Routine& r = t.routines[i];
        // A routine's last due tick within the limit: with nextDue 100, divisor 50 and limit 260,
        // this gives 100 + 3 * 50 = 250.
        if (r.nextDue <= limit) last = std::max(last, r.nextDue + (limit - r.nextDue) / r.divisor * r.divisor);
    }
    // last is at least first, and first is known to be after now, so this does not go below zero.
    return detail::microsForPitTicks(last) - now;
}

uint64_t timerMicrosUntilCall(TimerRoutine routine, uint32_t n) {
    TimerState& t = timers();
    if (!t.active || n == 0) return UINT64_MAX;
    for (int i = 0; i < t.count; ++i) {
        const Routine& r = t.routines[i];
        if (r.routine != routine) continue;
        // n = 1 gives nextDue itself; each further call adds one divisor.
        const uint64_t dueAt = detail::microsForPitTicks(r.nextDue + uint64_t(n - 1) * r.divisor);
        const uint64_t now = nowMicros();
        return dueAt > now ? dueAt - now : 0;
    }
    return UINT64_MAX;
}

namespace detail {

void runTimerRoutines(uint64_t nowMicros) {
    TimerState& t = timers();
    if (!t.active || t.running) return;
    t.running = true;
    uint64_t now = pitTicksAt(nowMicros);
    for (int i = 0; i < t.count; ++i)
        if (now > t.routines[i].nextDue + MaxBacklog) t.routines[i].nextDue = now - MaxBacklog;
    // Calls in the order of their due times, as the interrupts would have come.
    for (;;) {
        int best = -1;
        for (int i = 0; i < t.count; ++i)
            if (t.routines[i].nextDue <= now && (best < 0 || t.routines[i].nextDue < t.routines[best].nextDue))
                best = i;
        if (best < 0) break;
        // Advanced before the call, so slot best is not touched after a routine that may remove
        // others and shift the array.
        t.routines[best].nextDue += t.routines[best].divisor;
        TimerRoutine routine = t.routines[best].routine;
        routine();
        // A routine that closed the service ends the loop.
        if (!t.active) break;
    }
    t.running = false;
}

void timerReset() {
    TimerState& t = timers();
    t.active = false;
    t.count = 0;
    t.running = false;
}

} // namespace detail
} // namespace platform
