/*
 * Checks that CalendarDate fills its fields from a C tm and from the headless platform's clock,
 * and that it copies itself. The month abbreviation is taken from a language file. Each SetUp
 * writes the twelve English month names under consecutive text ids starting at texts::MonthName,
 * then resets the language so the next lookup reads that file.
 */
#include "shell/screens/calendar_date.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

namespace {

class CalendarDateTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::map<int, std::string> months;
        const char* const names[12] = {"January", "February", "March", "April", "May", "June",
                                       "July", "August", "September", "October", "November",
                                       "December"};
        for (int m = 0; m < 12; ++m) months[texts::MonthName + m] = names[m];
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(months)));
        // Without the reset, a language loaded by an earlier test would still supply the month
        // names.
        resetLanguageForTest();
    }
};

TEST_F(CalendarDateTest, FromLocalTime) {
    std::tm local{};
    local.tm_mday = 31;
    local.tm_mon = 11;
    local.tm_year = 95;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    CalendarDate date;
    date.setFromLocalTime(local);
    EXPECT_EQ(date.dayOfMonth, 31);
    EXPECT_EQ(date.month, 11);
    EXPECT_EQ(date.year, 95);  // years since 1900, as the C library gives it
    EXPECT_EQ(date.hour, 23);
    EXPECT_EQ(date.minute, 59);
    EXPECT_EQ(date.second, 58);
    // December comes back cut to four letters while May stays whole, so the abbreviation is not a
    // fixed three-letter cut of the name.
    EXPECT_STREQ(date.monthAbbreviation, "Dece");
    // timeOfDay counts hundredths of a second since midnight: 23:59:58 gives 8280000 + 354000 +
    // 5800 = 8639800.
    EXPECT_EQ(date.timeOfDay, 23u * 360000 + 59 * 6000 + 58 * 100);

    local.tm_mon = 4;
    date.setFromLocalTime(local);
    EXPECT_STREQ(date.monthAbbreviation, "May");

    CalendarDate copy;
    copy.copyFrom(date);
    EXPECT_EQ(copy.timeOfDay, date.timeOfDay);
    EXPECT_STREQ(copy.monthAbbreviation, "May");
}

// The headless PC's clock starts at a fixed date and runs with the virtual clock.
TEST_F(CalendarDateTest, HeadlessSystemClockIsDeterministic) {
    platform::resetHeadless();
    CalendarDate date;
    date.setFromSystemClock();
    EXPECT_EQ(date.dayOfMonth, 1);
    EXPECT_EQ(date.month, 5);
    EXPECT_EQ(date.year, 95);
    EXPECT_EQ(date.hour, 9);
    EXPECT_EQ(date.minute, 30);
    EXPECT_STREQ(date.monthAbbreviation, "June");
    uint32_t before = date.timeOfDay;
    while (platform::nowMicros() < 2000000) platform::yield();
    date.setFromSystemClock();
    // The loop runs until the virtual clock reaches two seconds, so exactly 200 hundredths must be
    // added; that holds because the first reading was taken at virtual time zero, right after the
    // reset.
    EXPECT_EQ(date.timeOfDay, before + 200);
}

} // namespace
