#include "platform/machine_pace.h"

#include <cstdio>

namespace platform {
namespace {

// A sample every so often, and only of enough running: a program that mostly sleeps still
// wakes hundreds of times a second, and each wake-up on a busy machine waits its turn.
constexpr uint64_t SampleEveryMicros = 50000;
constexpr uint64_t SampleAtLeastNanos = 500000;
// How much of each sample the stretch takes on: quick to follow, steady enough.
constexpr double Follow = 0.3;

} // namespace

bool processorCounts(uint64_t& run, uint64_t& waited) {
    FILE* f = std::fopen("/proc/self/schedstat", "r");
    if (!f) return false;
    unsigned long long r = 0, w = 0;
    const bool ok = std::fscanf(f, "%llu %llu", &r, &w) == 2;
    std::fclose(f);
    if (!ok) return false;
    run = r;
    waited = w;
    return true;
}

void MachinePace::sample(uint64_t wall) {
    if (wall - lastSample_ < SampleEveryMicros) return;
    lastSample_ = wall;
    uint64_t run = 0, waited = 0;
    if (!processorCounts(run, waited)) return;
    if (!haveCounts_ || run < lastRun_ || waited < lastWaited_) {
        haveCounts_ = true;
        lastRun_ = run;
        lastWaited_ = waited;
        return;
    }
    const uint64_t ran = run - lastRun_, queued = waited - lastWaited_;
    if (ran + queued < SampleAtLeastNanos || ran == 0) return;
    lastRun_ = run;
    lastWaited_ = waited;
    double now = double(ran + queued) / double(ran);
    if (now > MaxStretch) now = MaxStretch;
    stretch_ += (now - stretch_) * Follow;
    if (stretch_ < 1.0) stretch_ = 1.0;
}

uint64_t MachinePace::machineTime(uint64_t wall) {
    if (!started_) {
        started_ = true;
        lastWall_ = wall;
        lastSample_ = wall;
        machine_ = wall;
        return machine_;
    }
    if (wall <= lastWall_) return machine_;
    sample(wall);
    carry_ += double(wall - lastWall_) / stretch_;
    lastWall_ = wall;
    const uint64_t whole = uint64_t(carry_);
    carry_ -= double(whole);
    machine_ += whole;
    return machine_;
}

} // namespace platform
