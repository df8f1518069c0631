// The game tick: 80 a second, counted by a routine of the kit's Timer Service. Every
// user-interface timing counts these ticks. The tick can be frozen so that time spent in a
// confirmation box does not count for the game.
#pragma once
#include <cstdint>

constexpr int TicksPerSecond = 80;

class TickTimer {
public:
    // Zeroes the counters, starts the Timer Service and adds onTimer at PIT divisor 3728
    // (about 320 calls a second, so a tick every fourth call). Becomes the global tickTimer.
    TickTimer();
    // Closes the Timer Service, which gives the timer interrupt back.
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // The interrupt-time routine.
    static void onTimer();

    // Waits n ticks, counting them even while frozen; the frozen flag is as before afterwards.
    void waitTicks(int32_t n);
    // Shows one frame every n ticks: waits until the tick has changed and is at least n past
    // the last paced tick (or the tick at the call, the first time), and records it. With
    // stop, the wait also ends as soon as stop returns true (the input the player polls), and
    // paceFrame returns true; false when the time came.
    bool paceFrame(int32_t n, bool (*stop)() = nullptr);
    // Microseconds on the machine's clock until the tick next moves; 0 when it is due already,
    // UINT64_MAX while the timer has no routine in.
    uint64_t microsUntilNextTick() const;

    // Game ticks since creation.
    int32_t tick = 0;
    // 0 until paceFrame first runs.
    int32_t lastPacedTick = 0;
    // Timer calls since creation.
    int32_t rawCount = 0;
    // While nonzero no ticks are counted; set and cleared by the code that needs it.
    uint8_t frozen = 0;
};

// The one tick timer, read by its timer routine; null while none exists.
extern TickTimer* tickTimer;
