#include "programs/mrk_4m/low_memory_build.h"

#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"

namespace {

void installLeaving() { encyclopediaEntry = leaveForEncyclopedia; }

} // namespace

const GameBuild lowMemoryBuild = {"mrk_4m", LowMemoryWorkArenaSize, 1, installLeaving, leavingForEncyclopedia};

void leaveForEncyclopedia() { throw LeaveForEncyclopedia(); }

bool leavingForEncyclopedia() {
    try {
        throw;
    } catch (const LeaveForEncyclopedia&) {
        return true;
    } catch (...) {
        return false;
    }
}
