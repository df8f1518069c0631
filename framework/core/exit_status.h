// The programs' exit statuses. A failure never ends with 0: whoever started a program (a
// script, a launcher) can tell a normal end from a crash. The machine's own are in
// platform/machine.h (3 to 5).
#pragma once

constexpr int ExitNormal = 0;        // the program did its work and ended (quit, played)
constexpr int ExitFatalError = 1;    // an Error ended the program; its message was printed
// mrk_4m: its Encyclopedia button ended it, nothing printed (an Error always prints).
constexpr int ExitLeftForEncyclopedia = 1;
constexpr int ExitUnknownError = 2;  // anything else ended it
constexpr int ExitNoGameData = 6;    // no data tree was found to start in
