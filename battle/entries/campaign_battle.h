// The ways into a fought battle that need no screen of their own: fightBattle runs the battle
// loop on the current battle and decides the outcome; fightCampaignBattle fights an encounter
// of the campaign on the campaign's own formations, on a field generated from the campaign
// terrain around it. The loop itself is handed in: the battle screen in the game, a headless
// loop in the tests and tools.
#pragma once
#include <cstdint>
#include <functional>

#include "campaign/rules/battle_outcome.h"

class BattleGame;
class CampaignWorld;
class Encounter;

// Runs the battle to its end: -2 (left), 1 (nightfall), 2 (ended by agreement) or 3 (a side
// gone from the field).
using BattleLoopRunner = std::function<int32_t(BattleGame& battle, uint8_t aiFlag)>;

// Before the loop each side's men of the encounter are taken (unless given, as for a battle
// resumed with the totals of its start); for the results 1 to 3 the outcome is computed from
// them (random losses on top for 2) into outcome when given. Returns the loop's result.
int32_t fightBattle(BattleGame& battle, Encounter* encounter, uint8_t aiFlag, const BattleLoopRunner& run,
                    const BattleTotals* before = nullptr, BattleOutcome* outcome = nullptr);

// What a campaign battle does beyond making its field: the view opened while the field is
// prepared (none headless), and the fight on the current battle with its outcome, which the
// game ends with the end screen while the battle is still there.
struct CampaignBattleSteps {
    std::function<void(BattleGame& battle)> openView;
    std::function<int32_t(BattleGame& battle, Encounter* encounter)> fight;
};

// The encounter fought on the world's side trees (the rest of the world is in the work file):
// a new battle on them, current while it lives; the clock at the encounter's time; the field
// generated from the 3 x 3 campaign terrain codes around the encounter with the shared
// generator; a view, when there is one, with its light and camera as a new battle has them;
// the units deployed; then the fight. The battle, and with it only the battle units, goes on
// every way out. Returns the fight's result.
int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter, const CampaignBattleSteps& steps);
// Headless: fightBattle with the runner, the outcome into outcome when given.
int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter, const BattleLoopRunner& run,
                            BattleOutcome* outcome = nullptr);
