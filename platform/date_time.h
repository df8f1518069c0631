// The PC's own clock, as the C library reads it from DOS: the date and time of day the game
// shows and seeds its generators from. In the window it is the host's local time; in a
// headless run it is a fixed date that runs with the virtual clock, so that every run shows
// and decides the same.
#pragma once
#include <ctime>

namespace platform {

// Where the headless clock starts (seconds since 1970, UTC): 1 June 1995, 09:30:00.
constexpr std::time_t HeadlessClockStart = 801999000;

// Seconds since 1970, as time() counts them.
std::time_t secondsSince1970();
// The local date and time, broken down as localtime() gives it.
std::tm localDateTime();

} // namespace platform
