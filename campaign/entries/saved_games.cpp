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
#include "shell/link/link.h"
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
    // Through the link's prompts: in a linked load it is one of the words the choice ends with.
    linkPrompts.ask(shown.c_str(), getString(texts::Ok));
}

namespace {

// What a saved game plays on, once its file is read and closed; null for a file of no kind the
// game plays.
using GamePlay = std::function<int32_t()>;

// Reads the saved game: the options its GAME chunk holds, then the campaign made current or the
// battle ready to fight. The reader's Error for a damaged or foreign file.
GamePlay readGameFile(const char* fileName) {
    ChunkReader reader(fileName, AnyChunkFile);
    reader.findChunk(GameChunkId);
    std::vector<uint8_t> chunk(GameChunkSize);
    reader.read(chunk.data(), GameChunkSize);
    // Options a saved game never holds mean the file is not one of ours.
    if (!applyGameChunk(chunk)) throw Error::format("Chunk File Error");
    const int32_t type = reader.fileType();
    if (type == SavedCampaignType) {
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        currentCampaign->createWorldFromStartFile();
        readSavedCampaign(reader, *currentCampaign);
        currentCampaign->resumeAfterLoad();
        return [] { return continueCampaign(*currentCampaign); };
    }
    if (type == SavedBattleType || type == CampaignBattleType) {
        if (!battleServices.loadSavedBattle)
            return [] {
                runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok));
                return 0;
            };
        // A saved battle is played on once its file is closed: only reading it can fail as a load.
        return battleServices.loadSavedBattle(reader, type);
    }
    return nullptr;
}

// What a read of a saved game may change besides the game it makes, to be put back when the
// load comes to nothing on one machine of a linked pair: both stay with the options they had.
struct OptionsKept {
    explicit OptionsKept(const GameOptions& options)
        : mode(options.mode), ownSide(options.ownSide), players(options.players), random1(options.random1),
          random2(options.random2) {
        for (int k = 0; k < RealismSettingCount; ++k) realism[k] = options.realism[k];
    }
    void restore(GameOptions& options) const {
        for (int k = 0; k < RealismSettingCount; ++k) options.realism[k] = realism[k];
        options.mode = mode;
        options.ownSide = ownSide;
        options.players = players;
        options.random1 = random1;
        options.random2 = random2;
    }
    RealismSetting realism[RealismSettingCount];
    uint8_t mode, ownSide, players;
    Random random1, random2;
};

} // namespace

int32_t loadGameFile(const char* fileName) {
    CurrentGamesGuard guard;
    GamePlay play;
    try {
        play = readGameFile(fileName);
        if (!play) {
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
    return play ? play() : 0;
}

int32_t loadGame() {
    char name[LoadNameSize] = {};
    if (!gameOptions || gameOptions->link->isLocal()) {
        const char* pattern = gameOptions && gameOptions->players != 1 ? "*.sv2" : "*.sav";
        if (!selectFile(name, getString(texts::LoadGameHint), pattern, true, sizeof name)) return 0;
        return loadGameFile(name);
    }
    // Linked, each machine reads its copy before either plays it, as a chosen battle file is: a
    // copy that does not read on either machine is a load that came to nothing on both, the
    // machine that holds it saying why, the other told by the choice; both stay at the menu,
    // linked, with the options they had.
    CurrentGamesGuard guard;
    const OptionsKept before(*gameOptions);
    GamePlay play;
    std::string unreadable;
    const FileCheck read = [&play](const char* path) -> std::string {
        try {
            play = readGameFile(path);
        } catch (const Error& e) {
            makeCurrentCampaign(nullptr);
            return e.message() && *e.message() ? e.message() : "?";
        }
        return {};
    };
    if (selectFile(name, getString(texts::LoadGameHint), "*.sv2", true, sizeof name, read, &unreadable))
        return play ? play() : 0;
    play = nullptr;
    makeCurrentCampaign(nullptr);
    before.restore(*gameOptions);
    if (!unreadable.empty()) tellCannotLoad(name, unreadable.c_str());
    return 0;
}
