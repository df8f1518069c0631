// How much longer than the wall's time the machine takes now: a headless program on the real
// clock counts its script's waits and limits in the machine's time, and so do the tests that
// wait for such programs, so that a machine busy with other work stretches them instead of
// cutting them short.
#pragma once
#include <cstdint>

namespace platform {

class MachinePace {
public:
    // The machine's time at this wall-clock time (both in microseconds): the first call gives the
    // wall's time back; from then on each stretch of the wall's time counts divided by how much
    // longer the machine takes now.
    uint64_t machineTime(uint64_t wallMicros);
    // 1 on a machine that gives this program a processor whenever it wants one; 2 when it waits
    // as long for one as it runs; at most MaxStretch.
    double stretch() const { return stretch_; }

    static constexpr double MaxStretch = 16.0;

private:
    void sample(uint64_t wallMicros);

    bool started_ = false;
    uint64_t lastWall_ = 0;
    uint64_t machine_ = 0;
    double carry_ = 0;          // fractions of a microsecond not yet counted
    double stretch_ = 1.0;
    uint64_t lastSample_ = 0;
    uint64_t lastRun_ = 0;      // nanoseconds this program has run, and waited for a processor
    uint64_t lastWaited_ = 0;
    bool haveCounts_ = false;
};

// What this program has run and waited for a processor so far, in nanoseconds (Linux's
// scheduler statistics); false where the system does not tell.
bool processorCounts(uint64_t& run, uint64_t& waited);

} // namespace platform
