// What the campaign uses of the tactical battle. The program fills these in at start-up, so the
// campaign never sees the battle's own code; an entry left null is a battle that cannot be
// fought, and the campaign resolves such a battle itself.
#pragma once
#include <cstdint>
#include <functional>

class CampaignWorld;
class ChunkReader;
class Encounter;

// fightCampaignBattle's result when the player left the campaign from the battle.
constexpr int32_t BattleLeftCampaign = -2;

struct BattleServices {
    // Whether a tactical battle can be fought now. False: the player has been told why, and
    // the battle is resolved automatically instead, before anything of the campaign is put
    // away for it.
    bool (*tacticalBattleReady)() = nullptr;
    // Fights the encounter on the world's side trees (the rest of the world is in the work
    // file); BattleLeftCampaign, or anything else when the campaign goes on.
    int32_t (*fightCampaignBattle)(CampaignWorld* world, Encounter* encounter) = nullptr;
    // Reads a saved battle (type 4 alone, type 5 with its campaign) from the reader; what it
    // gives back plays it on once the file is closed, and returns the result of the game it
    // resumed. Null: such a file cannot be played yet.
    std::function<int32_t()> (*loadSavedBattle)(ChunkReader& reader, int32_t type) = nullptr;
};

extern BattleServices battleServices;

// The battle can be fought: both entries are there and the battle says it is ready.
bool canFightTacticalBattle();
