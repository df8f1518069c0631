// The sound set-up program. It runs in the game directory, as the game does, and writes
// "sndsetup.dat" there for every program of the game.
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/data_tree.h"
#include "platform/machine.h"
#include "programs/tonecheck/tonecheck_program.h"

int main(int argc, char** argv) {
    platform::setProgramName("tonecheck");
    if (!platform::enterDataTree("tonecheck")) return tonecheck::ExitNoGameData;
    platform::init();
    const int status = tonecheck::run(argc, argv);
    try {
        graphicsSystem.shutDown();
        soundSystem.stop();
    } catch (...) {
    }
    platform::shutdown();
    return status;
}
