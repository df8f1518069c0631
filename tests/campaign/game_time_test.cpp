/*
 * Tests the campaign calendar and clock. GameTime holds a day number and a centisecond time of
 * day; it turns into a CalendarDate, with day 0 as 1 Jan. 1860 and leap Februaries, and
 * dayNumberOfDate turns the date back. GameTime also carries and borrows days, compares, and packs
 * into six bytes. GameClock adds a rate read from the pace option through the global gameOptions
 * pointer, and turns timer ticks into game centiseconds. The date tests write a language file of
 * month names first, because month abbreviations come from it.
 */
#include "campaign/game_time.h"

#include <gtest/gtest.h>

#include "framework/files/chunk_file.h"
#include "framework/core/error.h"
#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/work_dir_guard.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

namespace {

constexpr uint32_t Hours = CentisecondsPerHour;

// Writes twelve month names under texts::MonthName + m into dbdata/language.ENG, then resets the
// language so the next lookup reads this file.
class GameTimeTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::map<int, std::string> months;
        const char* const names[12] = {"Jan.", "Feb.", "March", "Apr.", "May", "June",
                                       "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
        for (int m = 0; m < 12; ++m) months[texts::MonthName + m] = names[m];
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(months)));
        resetLanguageForTest();
    }
};

struct DayCase {
    uint16_t day;
    uint16_t dayOfMonth;
    uint8_t month;
    uint16_t year;
    const char* abbreviation;
};

TEST_F(GameTimeTest, DayNumbersToDates) {
    // Covers leap 1860 and 1864 and plain 1861 and 1863. For example, 1860 to 1863 hold 366 + 365
    // + 365 + 365 = 1461 days, so day 1520 is 59 days into 1864, which is Feb. 29. "Marc" shows
    // that abbreviations keep at most four letters of the name.
    const DayCase cases[] = {
        {0, 1, 0, 1860, "Jan."},     {30, 31, 0, 1860, "Jan."},   {31, 1, 1, 1860, "Feb."},
        {58, 28, 1, 1860, "Feb."},   {59, 29, 1, 1860, "Feb."},   {60, 1, 2, 1860, "Marc"},
        {365, 31, 11, 1860, "Dec."}, {366, 1, 0, 1861, "Jan."},   {424, 28, 1, 1861, "Feb."},
        {425, 1, 2, 1861, "Marc"},   {467, 12, 3, 1861, "Apr."},  {1155, 1, 2, 1863, "Marc"},
        {1460, 31, 11, 1863, "Dec."}, {1520, 29, 1, 1864, "Feb."}, {1521, 1, 2, 1864, "Marc"},
        {1826, 31, 11, 1864, "Dec."}, {1827, 1, 0, 1865, "Jan."},
    };
    for (const DayCase& c : cases) {
        CalendarDate date;
        GameTime(c.day, 0).toDate(date);
        EXPECT_EQ(date.dayOfMonth, c.dayOfMonth) << c.day;
        EXPECT_EQ(date.month, c.month) << c.day;
        EXPECT_EQ(date.year, c.year) << c.day;
        EXPECT_STREQ(date.monthAbbreviation, c.abbreviation) << c.day;
        EXPECT_EQ(dayNumberOfDate(c.dayOfMonth, c.month, c.year), c.day);
    }
}

// Every day of the war years and beyond survives the round trip through its date, and the
// dates run on one day at a time.
TEST_F(GameTimeTest, EveryDayRoundTrips) {
    // Each date is checked against the one before it, so a skipped or repeated day fails even if
    // the round trip holds.
    CalendarDate previous;
    GameTime(0, 0).toDate(previous);
    for (uint16_t day = 1; day < 5000; ++day) {
        CalendarDate date;
        GameTime(day, 0).toDate(date);
        ASSERT_EQ(dayNumberOfDate(date.dayOfMonth, date.month, date.year), day);
        if (date.dayOfMonth != 1) {
            ASSERT_EQ(date.dayOfMonth, previous.dayOfMonth + 1) << day;
        } else if (date.month == 0) {
            ASSERT_EQ(previous.month, 11) << day;
            ASSERT_EQ(date.year, previous.year + 1) << day;
        } else {
            ASSERT_EQ(date.month, previous.month + 1) << day;
        }
        previous = date;
    }
}

TEST_F(GameTimeTest, TimeOfDayBreakdown) {
    CalendarDate date;
    // The last centisecond of a day gives 23:59:59, and timeOfDay keeps the exact value.
    GameTime(467, CentisecondsPerDay - 1).toDate(date);
    EXPECT_EQ(date.hour, 23);
    EXPECT_EQ(date.minute, 59);
    EXPECT_EQ(date.second, 59);
    EXPECT_EQ(date.timeOfDay, CentisecondsPerDay - 1);
    // The 999 extra centiseconds are 9.99 seconds, so seconds are truncated to 9.
    GameTime(467, 7 * Hours + 5 * CentisecondsPerMinute + 999).toDate(date);
    EXPECT_EQ(date.hour, 7);
    EXPECT_EQ(date.minute, 5);
    EXPECT_EQ(date.second, 9);
}

TEST(GameTime, DayNumberOfAnUnknownMonthIsRefused) {
    WorkDirGuard dir;  // the first error of a run writes its report here
    // Months run from 0 to 11, so 12 throws.
    EXPECT_THROW(dayNumberOfDate(1, 12, 1861), Error);
}

TEST(GameTime, AddCarriesDays) {
    GameTime t(10, CentisecondsPerDay - 1);
    t.add(CentisecondsPerDay);
    EXPECT_EQ(t, GameTime(11, CentisecondsPerDay - 1));
    t.add(1);
    EXPECT_EQ(t, GameTime(12, 0));
    t.add(3 * CentisecondsPerDay + 5);
    EXPECT_EQ(t, GameTime(15, 5));
    // A span near the top of 32 bits, late in the day, does not wrap.
    GameTime late(0, CentisecondsPerDay - 1);
    // 8639999 + 4294967295 = 4303607294 does not fit in 32 bits. It is 498 days of 8640000
    // centiseconds, which is 4302720000, plus a remainder of 887294.
    late.add(UINT32_MAX);
    EXPECT_EQ(late, GameTime(498, 887294));
}

TEST(GameTime, SubtractBorrowsDays) {
    GameTime t(468, 1 * Hours);
    // 1 hour minus 20 hours borrows a day: 25 - 20 = 5 hours, and the days come to 468 - 1 - 467 =
    // 0.
    t.subtract(GameTime(467, 20 * Hours));
    EXPECT_EQ(t, GameTime(0, 5 * Hours));  // a duration of five hours
    t = GameTime(470, 8 * Hours);
    t.subtract(GameTime(467, 8 * Hours));
    EXPECT_EQ(t, GameTime(3, 0));

    t = GameTime(467, 1 * Hours);
    t.subtractCentiseconds(2 * Hours);
    EXPECT_EQ(t, GameTime(466, 23 * Hours));
    t.subtractCentiseconds(23 * Hours);
    EXPECT_EQ(t, GameTime(466, 0));  // equal to the time of day: no borrow
    // Two days take 466 to 464 at 0, and the one further centisecond borrows into day 463.
    t.subtractCentiseconds(2 * CentisecondsPerDay + 1);
    EXPECT_EQ(t, GameTime(463, CentisecondsPerDay - 1));
}

TEST(GameTime, Comparisons) {
    const GameTime a(467, 20 * Hours), b(467, 20 * Hours + 1), c(468, 0);
    // notAfter acts as "at or before" and isAfter as "strictly after".
    EXPECT_TRUE(a.notAfter(a));
    EXPECT_FALSE(a.isAfter(a));
    EXPECT_TRUE(a.notAfter(b));
    EXPECT_TRUE(b.isAfter(a));
    EXPECT_TRUE(b.notAfter(c));  // the day decides before the time of day
    EXPECT_TRUE(c.isAfter(b));
    EXPECT_FALSE(c.notAfter(a));
}

TEST(GameTime, SetTimeOfDay) {
    GameTime t(467, 20 * Hours);
    // 7 hours is earlier than 20 hours, so the forward form moves on to the next day.
    t.setTimeOfDayForward(7 * Hours);
    EXPECT_EQ(t, GameTime(468, 7 * Hours));
    t = GameTime(467, 20 * Hours);
    t.setTimeOfDayForward(21 * Hours);
    EXPECT_EQ(t, GameTime(467, 21 * Hours));
    t.setTimeOfDayForward(21 * Hours);  // the same time is not tomorrow
    EXPECT_EQ(t, GameTime(467, 21 * Hours));
    t.setTimeOfDay(7 * Hours);  // may go back
    EXPECT_EQ(t, GameTime(467, 7 * Hours));
}

TEST(GameTime, PacksAsSixBytes) {
    uint8_t bytes[GameTimeBytes];
    writeGameTime(bytes, GameTime(467, 2520000));
    const uint8_t expected[GameTimeBytes] = {0xD3, 0x01, 0xC0, 0x73, 0x26, 0x00};
    EXPECT_EQ(0, memcmp(bytes, expected, sizeof bytes));
    // readGameTime fills a GameClock; the cast compares only its GameTime part.
    GameClock clock;
    readGameTime(bytes, clock);
    EXPECT_EQ(static_cast<GameTime&>(clock), GameTime(467, 2520000));
}

class GameClockTest : public ::testing::Test {
protected:
    // GameClock reads the pace through this global. It is cleared afterwards so GameClockAlone
    // sees nullptr.
    void SetUp() override { gameOptions = &options; }
    void TearDown() override { gameOptions = nullptr; }
    GameOptions options;
};

TEST_F(GameClockTest, RateFollowsThePace) {
    // The per-second figures are rate x 100. TicksPerSecond ticks of real time give rate game
    // seconds.
    const int32_t rates[5] = {57, 72, 96, 144, 288};
    const uint32_t perSecond[5] = {5700, 7200, 9600, 14400, 28800};
    for (uint8_t pace = 0; pace <= RealismLevelMax; ++pace) {
        ASSERT_TRUE(options.realism[RealismPace].set(pace));
        GameClock clock;
        EXPECT_EQ(clock, GameTime(0, 0));
        EXPECT_EQ(clock.rate, rates[pace]);
        EXPECT_EQ(clock.ticksToCentiseconds(TicksPerSecond), perSecond[pace]);
        // Starting 100 centiseconds before midnight, one real second carries into day 1 with
        // perSecond - 100 left over.
        clock.setTimeOfDay(CentisecondsPerDay - 100);
        clock.advanceByTicks(TicksPerSecond);
        EXPECT_EQ(clock, GameTime(1, perSecond[pace] - 100));
    }
    // Only the other realism settings changed: the pace stays.
    GameClock clock;
    // The rate is cached. updateRate rereads only the pace, so other realism settings and an
    // unapplied pace change leave it as it is.
    options.realism[RealismSupplies].set(2);
    clock.updateRate();
    EXPECT_EQ(clock.rate, 288);
    options.realism[RealismPace].set(1);
    EXPECT_EQ(clock.rate, 288);  // until asked
    clock.updateRate();
    EXPECT_EQ(clock.rate, 72);
}

TEST_F(GameClockTest, TickConversion) {
    GameClock clock;
    EXPECT_EQ(clock.ticksToCentiseconds(0), 0u);
    EXPECT_EQ(clock.ticksToCentiseconds(1), 71u);  // 57 x 100 / 80, truncated
    EXPECT_EQ(clock.ticksToCentiseconds(3), 213u);
    // Half an hour of real time at the fastest pace does not wrap 32 bits.
    options.realism[RealismPace].set(4);
    clock.updateRate();
    // 200000 x 28800 overflows 32 bits in the middle step. The result is 200000 x 288 x 100 / 80 =
    // 72000000.
    EXPECT_EQ(clock.ticksToCentiseconds(200000), 72000000u);
    // advance takes centiseconds directly, not ticks.
    clock.advance(5);
    EXPECT_EQ(clock, GameTime(0, 5));
}

TEST(GameClockAlone, WithoutOptionsTheSlowestPace) {
    ASSERT_EQ(gameOptions, nullptr);
    // With no options the clock takes the pace-0 rate of 57. A pace above the top level gives the
    // fastest rate, 288.
    EXPECT_EQ(GameClock().rate, 57);
    EXPECT_EQ(GameClock::rateForPace(9), 288);
}

} // namespace
