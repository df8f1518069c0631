// What the two builds of the game share: entering the data tree, the table of screens, the
// installations of the libraries' entries, the start-up check, the screen loop and the end.
// A build differs only in what GameBuild says.
#pragma once
#include <cstdint>

struct GameScreens;

struct GameBuild {
    const char* program;          // its name, for the data tree beside it and the messages
    uint32_t arenaSize;           // the work arena, which holds the battle's depth buffer
    uint8_t depthBytes;           // a pixel of that depth buffer: 2, or 1
    void (*installOwnEntries)();  // sets what the Encyclopedia button runs
    // Whether the exception in flight ends the program through a handler of its own main
    // (asked inside the loop's last handler); null: none does.
    bool (*leavesThroughMain)();
};

// The battle's and the campaign's installations into the screens and the service tables,
// then the build's own entries.
void installGame(GameScreens& screens, const GameBuild& build);
// The name of the first entry the game needs that is still empty, null when all are filled.
const char* emptyGameEntry(const GameScreens& screens);

// The whole program after `main`: one of the statuses of exit_status.h. The display, the sound
// and the machine are down on every way out, also when an exception for the build's own
// handler leaves here.
int runGame(int argc, char** argv, const GameBuild& build);
