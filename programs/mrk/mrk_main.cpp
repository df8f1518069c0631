// The game program. It runs in its game directory, the data tree: the current directory when
// that holds "install.dat", else the tree beside the program; MRK_DATA names another.
#include <cstdio>
#include <cstdlib>

#include "battle/entries/install_battle.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/game/day_loop.h"
#include "campaign/game/saved_games.h"
#include "campaign/screens/end_game_screen.h"
#include "encyclopedia/install_encyclopedia.h"
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/data_tree.h"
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

// MRK_HASH=FILE, headless only: the campaign's hash appended at the start of every night, so
// that two runs, or the two machines of a linked game, can be compared.
void appendNightHash(const CampaignGame& game) {
    const char* path = std::getenv("MRK_HASH");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "night %u %016llx\n", unsigned(game.clock.day),
                     static_cast<unsigned long long>(campaignHash(game)));
        std::fclose(file);
    }
}

// The game's screens; the battle's entry comes from installBattle.
GameScreens gameScreens = {
    runMainMenu, runCampaignRealism, runBattleRealism, playCampaign, nullptr, loadSavedGame,
};

} // namespace

int main(int argc, char** argv) {
    if (!platform::enterDataTree("mrk")) return ExitNoGameData;
    platform::init();
    installEncyclopedia();
    installBattle(gameScreens);
    campaignScreenHooks.showEndGame = showCurrentEndGame;
    if (platform::backend() == platform::BackendKind::Headless) campaignScreenHooks.nightBegins = appendNightHash;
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
