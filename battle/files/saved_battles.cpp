#include "battle/files/saved_battles.h"

#include <iterator>
#include <vector>

#include "battle/files/battle_chunks.h"
#include "battle/files/battle_play.h"
#include "battle/game/battle_game.h"
#include "battle/state/planner_calls.h"
#include "campaign/files/campaign_files.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/encounter.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"

namespace {

// The file keeps the campaign's order of battle, not the planners' lent shape; a load plans anew.
class LentPutBack {
public:
    explicit LentPutBack(const BattleGame& battle)
        : planners_{battle.aiPlanner.get(), battle.drivenPlanners[0].get(), battle.drivenPlanners[1].get()} {
        for (PlannerCalls* p : planners_)
            if (p) p->putLentBack();
    }
    ~LentPutBack() {
        for (auto it = std::rbegin(planners_); it != std::rend(planners_); ++it)
            if (*it) (*it)->lendAgain();
    }
    LentPutBack(const LentPutBack&) = delete;
    LentPutBack& operator=(const LentPutBack&) = delete;

private:
    PlannerCalls* planners_[3];
};

} // namespace

void saveBattle(const char* fileName, const BattleGame& battle) {
    const LentPutBack putBack(battle);
    if (CampaignGame* campaign = currentCampaign) {
        ChunkWriter writer(fileName, CampaignBattleFile, CampaignBattleDescription, 1, CampaignBattleCapacity);
        writeGameChunk(writer);
        writeBattleChunks(writer, battle, BattleLinks::KeptAsIds);
        const FoughtEncounter fought{battle.encounter, battle.startTotals, encodeBattlePlay(battle)};
        writePendingBattles(writer, *campaign, &fought);
        embedTemporaryCampaign(writer, *campaign);
        writer.close();
        return;
    }
    ChunkWriter writer(fileName, SavedBattleFile, SavedBattleDescription, 1, SavedBattleCapacity);
    writeGameChunk(writer);
    writeBattleChunks(writer, battle);
    writer.close();
}

SavedBattleLoad::~SavedBattleLoad() { dropAll(); }

void SavedBattleLoad::dropBattle() {
    encounter_.reset();
    if (battle_ && currentBattle == battle_.get()) currentBattle = nullptr;
    battle_.reset();
}

void SavedBattleLoad::dropAll() {
    dropBattle();
    if (campaign_ && currentCampaign == campaign_.get()) currentCampaign = nullptr;
    campaign_.reset();
}

std::unique_ptr<CampaignGame> SavedBattleLoad::takeCampaign() { return std::move(campaign_); }

void SavedBattleLoad::read(ChunkReader& reader, int32_t type) {
    dropAll();
    keptTotals_ = false;
    if (type == CampaignBattleFile) {
        campaign_ = std::make_unique<CampaignGame>();
        currentCampaign = campaign_.get();
        CampaignGame& campaign = *campaign_;
        campaign.createWorld();
        battle_ = std::make_unique<BattleGame>(&campaign.world->sides);
        currentBattle = battle_.get();
        readBattleChunks(reader, *battle_, BattleLinks::KeptAsIds);
        FoughtEncounter kept;
        encounter_ = readPendingBattles(reader, campaign, *battle_->sides, &kept);
        extractTemporaryCampaign(reader, campaign);
        keptTotals_ = encounter_ != nullptr;
        if (keptTotals_) before_ = kept.before;
        // Files of before the state of play begin the battle's play afresh from the chunks.
        if (!kept.play.empty()) decodeBattlePlay(kept.play, *battle_);
    } else if (type == SavedBattleFile) {
        battle_ = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle_.get();
        readBattleChunks(reader, *battle_);
    } else {
        throw Error::format("Not a saved battle (type %d)", int(type));
    }
    if (encounter_) {
        battle_->campaignSite = encounter_->point;
    } else {
        encounter_ = makeEncounterFromSides(*battle_->sides);
        before_ = BattleTotals();
        before_.collect(encounter_.get());
    }
    battle_->encounter = encounter_.get();
    battle_->startTotals = before_;
}

void SavedBattleLoad::returnToCampaign() {
    CampaignGame* campaign = campaign_.get();
    if (!campaign || !campaign->world) throw Error::format("No campaign to return to");
    campaign->restoreWorkFile();
    campaign->resumeAfterLoad();
    if (encounter_) raiseBattleCommanderRatings(*campaign->world, *encounter_);
    dropBattle();
}
