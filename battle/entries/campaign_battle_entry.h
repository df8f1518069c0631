// The campaign's battles as the game fights them: the battle prepared under its popup, fought
// on the battle screen, and ended with the end screen while the battle is still there.
#pragma once
#include <cstdint>

class CampaignWorld;
class Encounter;

// The campaign's fought battle (the rest of the world is in the work file): the loop's result,
// -2 when the player left the campaign from the battle. The battle is gone and the
// current-battle pointer null on every way out, an error or a lost peer as well.
int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter);

// The battle can always be fought now.
bool tacticalBattleReady();
