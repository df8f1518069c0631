#include "programs/game/game_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/game/battle_loop.h"
#include "campaign/army/army_services.h"
#include "campaign/entries/install_campaign.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/combat_strength.h"
#include "framework/core/exit_status.h"
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/data_tree.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

void installGame(GameScreens& screens, const GameBuild& build) {
    if (build.installOwnEntries) build.installOwnEntries();
    installBattle(screens, build.depthBytes);
    installCampaign(screens);
}

const char* emptyGameEntry(const GameScreens& screens) {
    const struct {
        const char* name;
        bool filled;
    } entries[] = {
        {"GameScreens.mainMenu", screens.mainMenu != nullptr},
        {"GameScreens.campaignRealism", screens.campaignRealism != nullptr},
        {"GameScreens.battleRealism", screens.battleRealism != nullptr},
        {"GameScreens.campaign", screens.campaign != nullptr},
        {"GameScreens.battleScenario", screens.battleScenario != nullptr},
        {"GameScreens.loadGame", screens.loadGame != nullptr},
        {"encyclopediaEntry", encyclopediaEntry != nullptr},
        {"battleServices.tacticalBattleReady", battleServices.tacticalBattleReady != nullptr},
        {"battleServices.fightCampaignBattle", battleServices.fightCampaignBattle != nullptr},
        {"battleServices.loadSavedBattle", battleServices.loadSavedBattle != nullptr},
        {"orderOfBattleServices.makeBattleUnit", orderOfBattleServices.makeBattleUnit != nullptr},
        {"orderOfBattleServices.activeSideList", orderOfBattleServices.activeSideList != nullptr},
        {"battleGroundServices.groundModifier", battleGroundServices.groundModifier != nullptr},
    };
    for (const auto& entry : entries)
        if (!entry.filled) return entry.name;
    return nullptr;
}

namespace {

// MRK_HASH=FILE, headless only: the campaign's hash appended at the start of every night, so
// that two runs, or the two machines of a linked game, can be compared; and when the campaign
// is saved, as the night's clock has run on since the night began: its load's first night
// line is the saved one. A battle's hash follows every step of its clock.
//
// The file is opened once and kept for the run, so a program reading a FIFO gets one stream
// (opened for each line, the reader saw the end after the first). Each line is flushed at
// once; the first that cannot be written (a full disk) is said, and later ones are still tried.
struct HashFile {
    std::string path;
    FILE* file = nullptr;
    bool failed = false;
};

HashFile hashFile;

void appendHashLine(const char* line) {
    if (!hashFile.file) return;
    if (std::fputs(line, hashFile.file) >= 0 && std::fflush(hashFile.file) == 0) return;
    const int error = errno;
    std::clearerr(hashFile.file);
    if (std::exchange(hashFile.failed, true)) return;
    platform::sayOnStderr("cannot write the hash file %s: %s; its lines are lost", hashFile.path.c_str(),
                          std::strerror(error));
}

// A hash file that cannot be opened is said at the start, as a recording that cannot be made
// is; the run goes on without its hashes.
bool openHashFile(const char* path) {
    std::string why;
    FILE* file = platform::openHostStream(path, "a", &why);
    if (!file) {
        platform::sayOnStderr("cannot write the hash file %s: %s", path, why.c_str());
        return false;
    }
    hashFile = HashFile{path, file, false};
    return true;
}

void closeHashFile() {
    if (hashFile.file) std::fclose(hashFile.file);
    hashFile = HashFile{};
}

void appendHash(const char* what, const CampaignGame& game) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %u %016llx\n", what, unsigned(game.clock.day),
                  static_cast<unsigned long long>(campaignHash(game)));
    appendHashLine(line);
}

void appendBattleHash(const BattleGame& battle) {
    char line[64];
    std::snprintf(line, sizeof line, "battle %u %u %016llx\n", unsigned(battle.clock.day), unsigned(battle.clock.timeOfDay),
                  static_cast<unsigned long long>(battleHash(battle)));
    appendHashLine(line);
}

void appendNightHash(const CampaignGame& game) { appendHash("night", game); }
void appendSavedHash(const CampaignGame& game) { appendHash("saved", game); }

// The game's screens: the shell's own here, the campaign's and the battle's from their
// installations.
GameScreens gameScreens = {
    runMainMenu, runCampaignRealism, runBattleRealism, nullptr, nullptr, nullptr,
};

// The program ends here on every way out: the last campaign goes while the display and the
// sound it uses are still up, then the display and the sound go down before the machine does.
struct GameEnd {
    GameEnd() = default;
    GameEnd(const GameEnd&) = delete;
    GameEnd& operator=(const GameEnd&) = delete;
    ~GameEnd() {
        try {
            makeCurrentCampaign(nullptr);
        } catch (...) {
        }
        try {
            graphicsSystem.shutDown();
            soundSystem.stop();
        } catch (...) {
        }
        closeHashFile();
        platform::shutdown();
    }
};

} // namespace

int runGame(int argc, char** argv, const GameBuild& build) {
    platform::setProgramName(build.program);
    if (!platform::enterDataTree(build.program)) return ExitNoGameData;
    installGame(gameScreens, build);
    if (const char* empty = emptyGameEntry(gameScreens)) {
        std::printf("Error:the game's entry %s was not installed\n", empty);
        return ExitFatalError;
    }
    platform::init();
    // The hashes cost a pass over every unit: taken only for a file that asks for them.
    const char* hashPath = std::getenv("MRK_HASH");
    if (platform::backend() == platform::BackendKind::Headless && hashPath && *hashPath && openHashFile(hashPath)) {
        campaignScreenHooks.nightBegins = appendNightHash;
        campaignScreenHooks.campaignSaved = appendSavedHash;
        battleLoopHooks.clockStepped = appendBattleHash;
    }
    GameEnd end;
    return runGameProgram(argc, argv, gameScreens, build.arenaSize, stdout, build.leavesThroughMain);
}
