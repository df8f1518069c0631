// Game time of the campaign and the battles: a day number and a time of day in hundredths of
// a second. In game files a time is 6 bytes (writeGameTime / readGameTime of chunk_file.h).
#pragma once
#include <cstdint>

#include "shell/screens/calendar_date.h"

constexpr uint32_t CentisecondsPerDay = 8640000;
constexpr uint32_t CentisecondsPerHour = 360000;
constexpr uint32_t CentisecondsPerMinute = 6000;
constexpr uint16_t CampaignStartDay = 467;  // 12 April 1861; day 0 is 1 January 1860

// Days before each month in a common year.
extern const uint16_t monthStartDays[12];

struct GameTime {
    uint16_t day = 0;
    uint32_t timeOfDay = 0;  // 0 to 8,639,999

    GameTime() = default;
    GameTime(uint16_t day_, uint32_t timeOfDay_) : day(day_), timeOfDay(timeOfDay_) {}

    // Forward by n hundredths, carrying whole days.
    void add(uint32_t n);
    // This time minus the other, borrowing days: a duration in the same form.
    void subtract(const GameTime& other);
    // Back by n hundredths, borrowing days.
    void subtractCentiseconds(uint32_t n);
    bool notAfter(const GameTime& other) const;
    bool isAfter(const GameTime& other) const;
    void setTimeOfDay(uint32_t t) { timeOfDay = t; }
    // The next occurrence of that time of day: tomorrow when it is earlier than now.
    void setTimeOfDayForward(uint32_t t);
    void toDate(CalendarDate& date) const;

    friend bool operator==(const GameTime&, const GameTime&) = default;
};

// The day number of a date (month 0-11). A month over 11 throws "Array out of range".
uint16_t dayNumberOfDate(uint16_t dayOfMonth, uint8_t month, uint16_t year);

// A game time that the screen loops advance from the game tick, at a rate in game seconds a
// real second chosen by the pace setting of the game options.
class GameClock : public GameTime {
public:
    // Day 0, time 0, the rate of the current pace setting.
    GameClock();

    // The rate from the pace setting (setting 0 when there are no game options).
    void updateRate();
    void advance(uint32_t n) { add(n); }
    void advanceByTicks(uint32_t ticks) { add(ticksToCentiseconds(ticks)); }
    // Game hundredths in that many game ticks at the clock's rate.
    uint32_t ticksToCentiseconds(uint32_t ticks) const;

    // 57, 72, 96, 144 or 288 game seconds a real second for pace 0 to 4.
    static int32_t rateForPace(uint8_t pace);

    int32_t rate = 0;
};
