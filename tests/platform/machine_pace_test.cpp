#include "platform/machine_pace.h"

#include <gtest/gtest.h>

namespace {

// The machine's time starts at the wall's, never runs ahead of it and never goes back, however
// the wall's readings come.
TEST(MachinePace, StartsAtTheWallsTimeAndNeverRunsAheadOrBack) {
    platform::MachinePace pace;
    EXPECT_EQ(pace.machineTime(5000000), 5000000u);
    uint64_t last = 5000000, latestWall = 5000000;
    for (uint64_t wall : {5000000ull, 5100000ull, 5050000ull, 6000000ull, 9000000ull}) {
        const uint64_t now = pace.machineTime(wall);
        if (wall > latestWall) latestWall = wall;
        EXPECT_GE(now, last);
        EXPECT_LE(now, latestWall);
        last = now;
    }
    EXPECT_GE(pace.stretch(), 1.0);
    EXPECT_LE(pace.stretch(), platform::MachinePace::MaxStretch);
    uint64_t run = 0, waited = 0;
    EXPECT_TRUE(platform::processorCounts(run, waited));
    EXPECT_GT(run, 0u);
}

} // namespace
