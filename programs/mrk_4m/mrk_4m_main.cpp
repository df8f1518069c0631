// The game for low memory. It shares the data tree, "qfn.ini" and the saved games with the
// full game; its Encyclopedia button ends it with status 1.
#include "framework/core/exit_status.h"
#include "programs/game/game_program.h"
#include "programs/mrk_4m/low_memory_build.h"

int main(int argc, char** argv) {
    try {
        return runGame(argc, argv, lowMemoryBuild);
    } catch (const LeaveForEncyclopedia&) {
        // The display went down with the game on the way here; nothing is printed.
        return ExitLeftForEncyclopedia;
    }
}
