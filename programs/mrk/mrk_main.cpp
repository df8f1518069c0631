// The game program. It runs in its game directory, the data tree: the current directory when
// that holds "install.dat", else the tree beside the program; MRK_DATA names another.
#include <cstdio>
#include <cstdlib>

#include "campaign/game/campaign_game.h"
#include "framework/core/exit_status.h"
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/data_tree.h"
#include "platform/machine.h"
#include "programs/mrk/game_entries.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

namespace {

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

// The game's screens: the shell's own here, the campaign's and the battle's from their
// installations.
GameScreens gameScreens = {
    runMainMenu, runCampaignRealism, runBattleRealism, nullptr, nullptr, nullptr,
};

} // namespace

int main(int argc, char** argv) {
    if (!platform::enterDataTree("mrk")) return ExitNoGameData;
    installGame(gameScreens);
    if (const char* empty = emptyGameEntry(gameScreens)) {
        std::printf("Error:the game's entry %s was not installed\n", empty);
        return ExitFatalError;
    }
    platform::init();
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
