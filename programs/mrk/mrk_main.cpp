// The game program. It runs in its game directory, the data tree: the current directory when
// that holds "install.dat", else the tree beside the program; MRK_DATA names another.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "battle/entries/install_battle.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/game/day_loop.h"
#include "campaign/game/saved_games.h"
#include "campaign/screens/end_game_screen.h"
#include "encyclopedia/install_encyclopedia.h"
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

namespace {

void playCampaign() { runCampaign(); }
void loadSavedGame() { loadGame(); }

void showCurrentEndGame(uint8_t winner, uint8_t kind) {
    if (currentCampaign) showEndGame(*currentCampaign, winner, kind);
}

// The game's screens; the battle's entry comes from installBattle.
GameScreens gameScreens = {
    runMainMenu, runCampaignRealism, runBattleRealism, playCampaign, nullptr, loadSavedGame,
};

// Enters the data tree. Paths the player gave in the environment stay relative to where the
// program was started.
bool enterDataTree() {
    std::string looked;
    std::string tree = platform::findDataTree("install.dat", std::getenv("MRK_DATA"), platform::programDirectory(),
                                              looked);
    if (tree.empty()) {
        std::fprintf(stderr,
                     "mrk: no game data found (looked for install.dat in %s).\n"
                     "Start mrk in its game directory, or name that directory in MRK_DATA.\n",
                     looked.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::path start = std::filesystem::current_path(error);
    if (std::filesystem::equivalent(start, tree, error)) return true;
    for (const char* variable : {"MRK_SCRIPT", "MRK_SHOTS"}) {
        const char* value = std::getenv(variable);
        if (value && *value && value[0] != '/') setenv(variable, (start / value).c_str(), 1);
    }
    // Screenshots land where the player started the program, not in the game directory.
    if (!std::getenv("MRK_SHOTS")) setenv("MRK_SHOTS", start.c_str(), 1);
    std::filesystem::current_path(tree, error);
    if (error) {
        std::fprintf(stderr, "mrk: cannot enter the game directory %s: %s\n", tree.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!enterDataTree()) return ExitNoGameData;
    platform::init();
    installEncyclopedia();
    installBattle(gameScreens);
    campaignScreenHooks.showEndGame = showCurrentEndGame;
    int status = runGameProgram(argc, argv, gameScreens);
    // The last campaign goes while the display and the sound it uses are still up.
    try {
        makeCurrentCampaign(nullptr);
    } catch (...) {
    }
    // The program ends here: the display and the sound go down before the machine does.
    try {
        graphicsSystem.shutDown();
        soundSystem.stop();
    } catch (...) {
    }
    platform::shutdown();
    return status;
}
