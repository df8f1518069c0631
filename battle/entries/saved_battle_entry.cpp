#include "battle/entries/saved_battle_entry.h"

#include <memory>
#include <utility>

#include "battle/entries/battle_entries.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "campaign/entries/day_loop.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"

namespace {

// A resumed battle: the computer plans again from what it finds on the field.
constexpr uint8_t ResumedAiFlag = 1;

// Whatever campaign is current when the play ends goes with it.
struct NoCampaignLeft {
    NoCampaignLeft() = default;
    NoCampaignLeft(const NoCampaignLeft&) = delete;
    NoCampaignLeft& operator=(const NoCampaignLeft&) = delete;
    ~NoCampaignLeft() { makeCurrentCampaign(nullptr); }
};

int32_t fightOnScreen(Encounter* encounter, const BattleTotals* before) {
    if (!currentBattle) throw Error::format("No battle to fight");
    openViewInWorkArena(*currentBattle);
    return fightBattle(encounter, ResumedAiFlag, before);
}

int32_t playOn(std::shared_ptr<SavedBattleLoad>& held, int32_t type, const SavedBattleFight& fight) {
    const NoCampaignLeft noCampaignLeft;
    // The battle and its encounter go first, on every way out, then what campaign is current.
    struct Release {
        std::shared_ptr<SavedBattleLoad>& held;
        ~Release() { held.reset(); }
    } const release{held};
    SavedBattleLoad& load = *held;
    const int32_t result = fight(load.encounter(), &load.before());
    if (type != CampaignBattleFile || result == BattleLeftCampaign) return result;
    // The outcome has moved its points in the campaign; the restore keeps them on top of the
    // points the work file brings back.
    load.returnToCampaign();
    makeCurrentCampaign(load.takeCampaign());
    CampaignGame& campaign = *currentCampaign;
    runCampaignDay(campaign, true);
    return continueCampaign(campaign);
}

} // namespace

SavedBattlePlay readSavedBattle(ChunkReader& reader, int32_t type, SavedBattleFight fight) {
    // A game that ended before stays current until another replaces it: this one does, so
    // neither the outcome's points nor a save of this battle ever reach the old one.
    makeCurrentCampaign(nullptr);
    auto load = std::make_shared<SavedBattleLoad>();
    load->read(reader, type);
    return [load, type, fight = std::move(fight)]() mutable {
        if (!load) throw Error::format("The saved battle has been played already");
        return playOn(load, type, fight);
    };
}

SavedBattlePlay loadSavedBattle(ChunkReader& reader, int32_t type) { return readSavedBattle(reader, type, fightOnScreen); }
