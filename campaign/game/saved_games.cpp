/*
 * Saves a campaign and loads any saved game from chunk files. Saving writes the GAME chunk of the
 * current options, then the campaign's world chunks. Loading reads the GAME chunk first and
 * applies it only when every byte is in range. Then, by the file's type, it either builds a
 * campaign from the start file and reads the saved chunks over it, or hands the open reader to the
 * battle services, which return the play to run once the file is closed. Any failure while reading
 * becomes one message box and a result of 0.
 */
#include "campaign/game/saved_games.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "campaign/files/campaign_files.h"
#include "campaign/files/world_chunks.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/game/day_loop.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/chunk_file.h"
#include "framework/files/language.h"
#include "shell/link/file_select.h"
#include "shell/link/link.h"
#include "shell/options/game_options.h"

namespace {

constexpr uint32_t GameChunkId = fourCC('G', 'A', 'M', 'E');
constexpr size_t LoadNameSize = 80;
constexpr size_t CannotLoadSize = 100;

// Whatever the load made goes when it ends, normally or not.
struct CurrentGamesGuard {
    // Runs when loadGameFile returns, after the resumed campaign or battle has been played, so the
    // current campaign is released on every path out.
    ~CurrentGamesGuard() { makeCurrentCampaign(nullptr); }
};

} // namespace

void tellCannotLoad(const char* fileName, const char* why) {
    char text[CannotLoadSize];
    std::snprintf(text, sizeof text, checkedFormat(texts::CannotLoad, "%s", "Unable to load %s."), fileName);
    std::string shown = text;
    // The reason follows after two carriage returns only when there is one, so an empty message
    // shows the file name alone.
    if (why && *why) shown += std::string("\r\r") + why;
    runMessageBox(nullptr, shown.c_str(), getString(texts::Ok));
}

std::vector<uint8_t> encodeGameChunk() {
    // Bytes 0 and 1 stay zero; with no game options all 14 bytes are written as zero.
    std::vector<uint8_t> chunk(GameChunkSize, 0);
    if (!gameOptions) return chunk;
    for (int k = 0; k < RealismSettingCount; ++k) chunk[size_t(2 + k)] = gameOptions->realism[k].value();
    chunk[11] = gameOptions->mode;
    chunk[12] = gameOptions->ownSide;
    chunk[13] = gameOptions->players;
    return chunk;
}

bool applyGameChunk(const std::vector<uint8_t>& chunk) {
    // Every byte is checked before any is set, so a rejected chunk leaves the options as they
    // were.
    if (chunk.size() != GameChunkSize || !gameOptions) return false;
    for (int k = 0; k < RealismSettingCount; ++k)
        if (chunk[size_t(2 + k)] > RealismLevelMax) return false;
    // The saved players byte must still be 1 or 2, though its value is never used below.
    if (chunk[11] > 1 || chunk[12] < 1 || chunk[12] > 2 || chunk[13] < 1 || chunk[13] > 2) return false;
    for (int k = 0; k < RealismSettingCount; ++k) gameOptions->realism[k].set(chunk[size_t(2 + k)]);
    gameOptions->mode = chunk[11];
    gameOptions->ownSide = chunk[12];
    // The file says how many played when it was saved; who plays now is the live link's to say.
    gameOptions->players = gameOptions->link && !gameOptions->link->isLocal() ? 2 : 1;
    return true;
}

void saveCampaign(const char* fileName, const CampaignGame& game) {
    ChunkWriter writer(fileName, SavedCampaignType, SavedCampaignDescription, 1, SavedCampaignCapacity);
    const std::vector<uint8_t> chunk = encodeGameChunk();
    writer.beginChunk(GameChunkId);
    writer.write(chunk.data(), uint32_t(chunk.size()));
    writer.endChunk();
    writeCampaignWorldChunks(writer, game);
    writer.close();
}

int32_t loadGameFile(const char* fileName) {
    CurrentGamesGuard guard;
    int32_t type = 0;
    // A saved battle is played on once its file is closed: only reading it can fail as a load.
    std::function<int32_t()> playBattle;
    try {
        // The reader lives only inside the try block, so the file is closed before playBattle
        // runs, and an Error thrown by that play is not caught here.
        ChunkReader reader(fileName, AnyChunkFile);
        reader.findChunk(GameChunkId);
        std::vector<uint8_t> chunk(GameChunkSize);
        reader.read(chunk.data(), GameChunkSize);
        // Options a saved game never holds mean the file is not one of ours.
        if (!applyGameChunk(chunk)) throw Error::format("Chunk File Error");
        type = reader.fileType();
        if (type == SavedCampaignType) {
            makeCurrentCampaign(std::make_unique<CampaignGame>());
            // The world starts from the start file, and the saved chunks are then read over it.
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
            return 0;
        }
    } catch (const Error& e) {
        // A damaged or foreign file: what was made of it goes with the guard.
        makeCurrentCampaign(nullptr);
        tellCannotLoad(fileName, e.message());
        return 0;
    }
    if (playBattle) return playBattle();
    // Reached only for a type-2 file, whose campaign was made current inside the try block.
    return continueCampaign(*currentCampaign);
}

int32_t loadGame() {
    char name[LoadNameSize] = {};
    // The pattern follows the players of the options as they stand now, before any file has set
    // them.
    const char* pattern = gameOptions && gameOptions->players != 1 ? "*.sv2" : "*.sav";
    if (!selectFile(name, getString(texts::LoadGameHint), pattern, true, sizeof name)) return 0;
    return loadGameFile(name);
}
