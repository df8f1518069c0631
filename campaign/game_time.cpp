/*
 * Keeps a day number and hundredths of a second into that day, and the clock that advances it.
 * Adding, subtracting and the forward setter keep timeOfDay below one day by carrying or borrowing
 * whole days, while the 16-bit day wraps on overflow. Dates convert both ways, with 1 January 1860
 * as day 0.
 */
#include "campaign/game_time.h"

#include "framework/core/error.h"
#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"

const uint16_t monthStartDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

void GameTime::add(uint32_t n) {
    // 64 bits: a long span added late in the day must not wrap.
    uint64_t t = uint64_t(timeOfDay) + n;
    // For example, 8,600,000 plus 100,000 is 8,700,000: one day on, at time 60,000.
    day = uint16_t(day + t / CentisecondsPerDay);
    timeOfDay = uint32_t(t % CentisecondsPerDay);
}

void GameTime::subtract(const GameTime& other) {
    while (timeOfDay < other.timeOfDay) {
        day = uint16_t(day - 1);
        timeOfDay += CentisecondsPerDay;
    }
    timeOfDay -= other.timeOfDay;
    day = uint16_t(day - other.day);
}

void GameTime::subtractCentiseconds(uint32_t n) {
    if (n > timeOfDay) {
        // The number of days borrowed is rounded up: timeOfDay 1,000 less 9,000,000 borrows 2 days
        // and leaves 8,281,000.
        uint32_t days = (n - timeOfDay + CentisecondsPerDay - 1) / CentisecondsPerDay;
        day = uint16_t(day - days);
        // The borrowed days cover n, so the sum stays below n + one day.
        timeOfDay = uint32_t(uint64_t(timeOfDay) + uint64_t(days) * CentisecondsPerDay - n);
        return;
    }
    timeOfDay -= n;
}

bool GameTime::notAfter(const GameTime& other) const {
    if (day != other.day) return day < other.day;
    return timeOfDay <= other.timeOfDay;
}

bool GameTime::isAfter(const GameTime& other) const { return !notAfter(other); }

void GameTime::setTimeOfDayForward(uint32_t t) {
    if (t < timeOfDay) day = uint16_t(day + 1);
    timeOfDay = t;
}

void GameTime::toDate(CalendarDate& date) const {
    date.timeOfDay = timeOfDay;
    date.hour = uint8_t(timeOfDay / CentisecondsPerHour);
    date.minute = uint8_t(timeOfDay % CentisecondsPerHour / CentisecondsPerMinute);
    date.second = uint8_t(timeOfDay % CentisecondsPerMinute / 100);

    // Cycles of four years from 1857 (365, 365, 365, 366 days); day 0 lies 1095 days in.
    uint16_t d = uint16_t(day + 1095);
    // Day 467 gives d 1562, cycle 1, r 101 and year 1861; r 101 lies past April's start at 90, so
    // the date is the 12th of April.
    unsigned cycle = d / 1461u, r = d % 1461u;
    unsigned y = r / 365;
    // The last day of a leap year leaves r at 1460, which would otherwise count as a fifth year.
    if (y > 3) y = 3;
    unsigned year = 1857 + 4 * cycle + y;
    r -= 365 * y;
    if (year % 4 == 0) {
        if (r == 59) {
            date.dayOfMonth = 29;
            date.month = 1;
            date.year = uint16_t(year);
            date.setMonthAbbreviation();
            return;
        }
        // Past 29 February the day shifts back one, so the common-year table applies.
        if (r > 59) --r;
    }
    unsigned month = 11;
    while (monthStartDays[month] > r) --month;
    date.dayOfMonth = uint16_t(r - monthStartDays[month] + 1);
    date.month = uint8_t(month);
    date.year = uint16_t(year);
    date.setMonthAbbreviation();
}

uint16_t dayNumberOfDate(uint16_t dayOfMonth, uint8_t month, uint16_t year) {
    if (month >= 12) throw Error::format("Array out of range (id=%d)", month);
    int32_t k = int32_t(year) - 1860;
    int32_t days = k * 365 + k / 4 + 1 + monthStartDays[month] + (int32_t(dayOfMonth) - 1);
    // Before March of a leap year, the k / 4 + 1 term counts a leap day not yet reached; 1 January
    // 1860 gives 1 - 1 = 0.
    if (k % 4 == 0 && month <= 1) --days;
    return uint16_t(days);
}

// The rate is read only here, so a changed pace takes effect only after updateRate.
GameClock::GameClock() { updateRate(); }

int32_t GameClock::rateForPace(uint8_t pace) {
    // Settings are 0 to 4 wherever they enter; 5 would divide by zero.
    if (pace > RealismLevelMax) pace = RealismLevelMax;
    // This is integer division: pace 0 gives 1440 / 25 = 57, and pace 4 gives 1440 / 5 = 288.
    return 1440 / (25 - 5 * int32_t(pace));
}

void GameClock::updateRate() {
    rate = rateForPace(gameOptions ? gameOptions->realism[RealismPace].value() : 0);
}

uint32_t GameClock::ticksToCentiseconds(uint32_t ticks) const {
    // 64 bits: a long pause between two steps must not wrap into a short step.
    return uint32_t(uint64_t(ticks) * uint32_t(rate) * 100 / TicksPerSecond);
}
