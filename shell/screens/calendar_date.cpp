/*
 * Fills a CalendarDate from a C broken-down time or from the platform's local clock, deriving the
 * month abbreviation and the time of day in hundredths of a second.
 */
#include "shell/screens/calendar_date.h"

#include <cstring>

#include "framework/files/language.h"
#include "platform/date_time.h"
#include "data/texts/names.h"

void CalendarDate::setMonthAbbreviation() {
    // Zeroing first means copying at most 4 characters still leaves the 5 bytes terminated.
    std::memset(monthAbbreviation, 0, sizeof monthAbbreviation);
    if (month > 11) return;
    std::strncpy(monthAbbreviation, getString(int16_t(texts::MonthName + month)), 4);
}

void CalendarDate::setFromLocalTime(const std::tm& local) {
    dayOfMonth = uint16_t(local.tm_mday);
    month = uint8_t(local.tm_mon);
    year = uint16_t(local.tm_year);
    hour = uint8_t(local.tm_hour);
    minute = uint8_t(local.tm_min);
    second = uint8_t(local.tm_sec);
    setMonthAbbreviation();
    // 13:45:30 gives 13·360000 + 45·6000 + 30·100 = 4953000.
    timeOfDay = uint32_t(hour) * 360000 + uint32_t(minute) * 6000 + uint32_t(second) * 100;
}

void CalendarDate::setFromSystemClock() { setFromLocalTime(platform::localDateTime()); }
