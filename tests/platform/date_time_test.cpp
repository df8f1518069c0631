#include "platform/date_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/machine.h"

using namespace platform;

namespace {

// Puts the host's time zone back as it was.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        const char* old = getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    std::string old_;
};

} // namespace

// A headless run's PC clock is 1 June 1995, 09:30 at the start and runs with virtual time
// only, whatever the host's zone and clock say.
TEST(DateTime, HeadlessClockIsAFixedDateRunningWithVirtualTime) {
    ZoneGuard zone("XYZ-10");
    resetHeadless();
    std::tm start = localDateTime();
    EXPECT_EQ(secondsSince1970(), HeadlessClockStart);
    EXPECT_EQ(start.tm_year, 95);
    EXPECT_EQ(start.tm_mon, 5);
    EXPECT_EQ(start.tm_mday, 1);
    EXPECT_EQ(start.tm_wday, 4);   // a Thursday
    EXPECT_EQ(start.tm_hour, 9);
    EXPECT_EQ(start.tm_min, 30);
    EXPECT_EQ(start.tm_sec, 0);

    advanceVirtualTime(61500000);
    std::tm later = localDateTime();
    EXPECT_EQ(secondsSince1970(), HeadlessClockStart + 61);
    EXPECT_EQ(later.tm_hour, 9);
    EXPECT_EQ(later.tm_min, 31);
    EXPECT_EQ(later.tm_sec, 1);

    resetHeadless();
    EXPECT_EQ(secondsSince1970(), HeadlessClockStart);
}
