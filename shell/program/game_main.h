// The game program's entry and its top-level loop: start-up, the screens one after another
// until the player quits, and the last line of defence that takes the display down and
// prints what ended the program.
#pragma once
#include <cstdint>
#include <cstdio>

#include "framework/core/exit_status.h"
#include "framework/core/idle_task.h"

class Arena;

// The work arena of the whole run; the battle takes its depth buffer from it. Null before it
// is made and after the exit clean-up.
extern Arena* workArena;

constexpr uint32_t WorkArenaSize = 303264;
constexpr uint32_t LowMemoryWorkArenaSize = 151632;

// The switches of the command line: "-b" or "/B" starts a stand-alone battle at once, "-c" or
// "/C" a campaign; a later switch wins, anything else is ignored.
struct CommandLine {
    bool directStart = false;
    uint8_t directMode = 0;  // 0 campaign, 1 battle
};
CommandLine parseCommandLine(int argc, const char* const* argv);

// The screens the loop runs, so that the loop can be tried with stand-ins.
struct GameScreens {
    int (*mainMenu)();         // 0 new game, 1 load, anything else nothing
    int (*campaignRealism)();  // 0 start, -2 back
    int (*battleRealism)();
    void (*campaign)();
    void (*battleScenario)();
    void (*loadGame)();
};

// On the way out of the loop, also when an exception leaves it: the jukebox goes, the peer is
// told with HangUp, the options and the work arena are freed. Never throws.
class ExitCleanup {
public:
    ExitCleanup() = default;
    ~ExitCleanup();
    ExitCleanup(const ExitCleanup&) = delete;
    ExitCleanup& operator=(const ExitCleanup&) = delete;
};

// The window's close box. With a peer it ends the program as Quit would end two-player play:
// the peer is told with HangUp, then AbandonGame ends the program at the next pass of the
// screen that is up (the host reports the close from inside yield, where no link can be waited
// on). Without a peer, or when the box is pressed a second time, the program ends at once.
// runGameProgram installs it.
void closeWindow();

// An idle task run in every pass of every screen: carries out a close that came meanwhile.
class WindowCloseWatch : public IdleTask {
public:
    bool run() override;
    // Until a close comes.
    bool waiting() const override;
};

// What `main` does after the platform is up: one of the statuses of exit_status.h. Errors are printed
// to out. An exception for which leavesThroughMain (called inside a handler) answers true goes
// on to the program's own handler in `main`, after the loop's clean-up, instead of ending here.
int runGameProgram(int argc, const char* const* argv, const GameScreens& screens,
                   uint32_t arenaSize = WorkArenaSize, FILE* out = stdout, bool (*leavesThroughMain)() = nullptr);
