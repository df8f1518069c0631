#include "campaign/entries/saved_games.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "campaign/entries/day_loop.h"
#include "campaign/files/campaign_files.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/chunk_file.h"
#include "framework/files/language.h"
#include "shell/link/file_select.h"
#include "shell/options/game_options.h"

namespace {

constexpr size_t LoadNameSize = 80;
constexpr size_t CannotLoadSize = 100;

// Whatever the load made goes when it ends, normally or not.
struct CurrentGamesGuard {
    ~CurrentGamesGuard() { makeCurrentCampaign(nullptr); }
};

} // namespace

void tellCannotLoad(const char* fileName, const char* why) {
    char text[CannotLoadSize];
    std::snprintf(text, sizeof text, checkedFormat(texts::CannotLoad, "%s", "Unable to load %s."), fileName);
    std::string shown = text;
    if (why && *why) shown += std::string("\r\r") + why;
    runMessageBox(nullptr, shown.c_str(), getString(texts::Ok));
}

int32_t loadGameFile(const char* fileName) {
    CurrentGamesGuard guard;
    int32_t type = 0;
    // A saved battle is played on once its file is closed: only reading it can fail as a load.
    std::function<int32_t()> playBattle;
    try {
        ChunkReader reader(fileName, AnyChunkFile);
        reader.findChunk(GameChunkId);
        std::vector<uint8_t> chunk(GameChunkSize);
        reader.read(chunk.data(), GameChunkSize);
        // Options a saved game never holds mean the file is not one of ours.
        if (!applyGameChunk(chunk)) throw Error::format("Chunk File Error");
        type = reader.fileType();
        if (type == SavedCampaignType) {
            makeCurrentCampaign(std::make_unique<CampaignGame>());
            currentCampaign->createWorldFromStartFile();
            readSavedCampaign(reader, *currentCampaign);
            currentCampaign->resumeAfterLoad();
        } else if (type == SavedBattleType || type == CampaignBattleType) {
            if (!battleServices.loadSavedBattle) {
                runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok));
                return 0;
            }
            playBattle = battleServices.loadSavedBattle(reader, type);
        } else {
            // Another kind of file with a GAME chunk: its options are taken, and the player is
            // told that nothing else is.
            tellCannotLoad(fileName, nullptr);
            return 0;
        }
    } catch (const Error& e) {
        // A damaged or foreign file: what was made of it goes with the guard.
        makeCurrentCampaign(nullptr);
        tellCannotLoad(fileName, e.message());
        return 0;
    }
    if (playBattle) return playBattle();
    return continueCampaign(*currentCampaign);
}

int32_t loadGame() {
    char name[LoadNameSize] = {};
    const char* pattern = gameOptions && gameOptions->players != 1 ? "*.sv2" : "*.sav";
    if (!selectFile(name, getString(texts::LoadGameHint), pattern, true, sizeof name)) return 0;
    return loadGameFile(name);
}
