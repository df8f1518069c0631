// The game program. Run it in the data directory (where install.dat is).
#include "framework/graphics_system.h"
#include "framework/sound_system.h"
#include "platform/machine.h"
#include "shell/game_main.h"

int main(int argc, char** argv) {
    platform::init();
    int status = runGameProgram(argc, argv);
    // The program ends here: the display and the sound go down before the machine does.
    try {
        graphicsSystem.shutDown();
        soundSystem.stop();
    } catch (...) {
    }
    platform::shutdown();
    return status;
}
