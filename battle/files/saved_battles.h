// Saved battles: a battle saved alone (type 4, "Saved Battle") or inside a campaign (type 5,
// "Campaign Battle", with the pending battles and the campaign's work file embedded), and the
// reading half of the load: the battle (and its campaign) made current again from the file.
#pragma once
#include <cstdint>
#include <memory>

#include "campaign/rules/battle_outcome.h"

class BattleGame;
class CampaignGame;
class ChunkReader;
class Encounter;

constexpr const char* SavedBattleDescription = "Saved Battle";
constexpr int32_t SavedBattleCapacity = 5;
constexpr const char* CampaignBattleDescription = "Campaign Battle";
constexpr int32_t CampaignBattleCapacity = 7;

// GAME and the battle's chunks; with a current campaign (whose world waits in the work file)
// also the pending battles with the encounter being fought, and the work file: type 5, else
// type 4. Written beside the name and put in place only when whole; every Error passes to the
// caller and the file saved before under that name stays as it was. A campaign battle without
// its work file cannot be saved.
void saveBattle(const char* fileName, const BattleGame& battle);

// A saved battle being loaded: the battle and, for type 5, its campaign (both current while
// this holds them), and the encounter it fights with each side's men when the battle began.
// Whatever it still holds goes when it goes, the battle first.
class SavedBattleLoad {
public:
    SavedBattleLoad() = default;
    ~SavedBattleLoad();
    SavedBattleLoad(const SavedBattleLoad&) = delete;
    SavedBattleLoad& operator=(const SavedBattleLoad&) = delete;

    // After the GAME chunk, by the file's type: 4 a battle with its own side list; 5 a new
    // current campaign with its world's terrain, a battle on the world's side trees, then the
    // pending battles and the work file written out again. The fought encounter is the one the
    // file keeps, else every army of both sides and the independent commands below them.
    void read(ChunkReader& reader, int32_t type);
    // After a type-5 battle was played on: the campaign's world back from the work file, its
    // commanders' ratings raised, the battle and its encounter gone; the campaign stays.
    void returnToCampaign();
    // The campaign goes to whoever plays it on (it stays current).
    std::unique_ptr<CampaignGame> takeCampaign();

    BattleGame* battle() const { return battle_.get(); }
    CampaignGame* campaign() const { return campaign_.get(); }
    Encounter* encounter() const { return encounter_.get(); }
    const BattleTotals& before() const { return before_; }
    bool keptTotals() const { return keptTotals_; }

private:
    void dropBattle();
    void dropAll();

    std::unique_ptr<CampaignGame> campaign_;
    std::unique_ptr<BattleGame> battle_;
    std::unique_ptr<Encounter> encounter_;
    BattleTotals before_;
    bool keptTotals_ = false;
};
