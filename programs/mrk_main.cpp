// The game program. Run it in the data directory (where install.dat is).
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "programs/not_built_yet.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

namespace {

// The game's screens; the parts not built yet are stand-ins that say so.
const GameScreens gameScreens = {
    runMainMenu,
    runCampaignRealism,
    runBattleRealism,
    runCampaignPlaceholder,
    runBattleScenarioPlaceholder,
    loadGamePlaceholder,
};

} // namespace

int main(int argc, char** argv) {
    platform::init();
    encyclopediaEntry = encyclopediaPlaceholder;
    int status = runGameProgram(argc, argv, gameScreens);
    // The program ends here: the display and the sound go down before the machine does.
    try {
        graphicsSystem.shutDown();
        soundSystem.stop();
    } catch (...) {
    }
    platform::shutdown();
    return status;
}
