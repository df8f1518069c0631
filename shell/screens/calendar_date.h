// A date and time broken down for display: the campaign's and the battle's clocks, and the
// PC's own clock on the realism screen.
#pragma once
#include <cstdint>
#include <ctime>

struct CalendarDate {
    uint16_t dayOfMonth = 1;  // 1-31
    uint8_t month = 0;        // 0 January .. 11 December
    uint16_t year = 0;        // from the PC's clock: years since 1900
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    char monthAbbreviation[5] = {};
    uint32_t timeOfDay = 0;  // hundredths of a second since midnight

    void copyFrom(const CalendarDate& other) { *this = other; }

    // The first four characters of the month's language text; empty for a month over 11.
    void setMonthAbbreviation();
    // The PC's local date and time (a fixed date running with the virtual clock in a
    // headless run).
    void setFromSystemClock();
    // The same from a broken-down time of the C library.
    void setFromLocalTime(const std::tm& local);
};
