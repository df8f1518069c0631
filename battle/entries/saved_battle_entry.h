// A saved battle played on from the main menu's Load. A battle saved alone is fought to its
// end; one saved inside a campaign is fought, then its campaign comes back from the work file
// the save carried and goes on with the rest of that day's battles and the nights after.
#pragma once
#include <cstdint>
#include <functional>

class ChunkReader;
class Encounter;
struct BattleTotals;

// How the loaded battle is fought: on its screen with the end screen in the game, by a script
// in the tests. The encounter it fights and each side's men when it began; the loop's result.
using SavedBattleFight = std::function<int32_t(Encounter* encounter, const BattleTotals* before)>;

// The saved battle of the reader (of the type given, its GAME chunk read) made current and
// fought with fight. A battle alone: the fight's result. A campaign battle: -2 when the battle
// was left; otherwise the campaign's result once it has gone on. Nothing of the battle or the
// campaign is left when it returns or throws (a CampaignAborted of a later battle too).
int32_t playSavedBattle(ChunkReader& reader, int32_t type, const SavedBattleFight& fight);

// playSavedBattle on the battle screen, resumed with the computer's plans made afresh.
int32_t loadSavedBattle(ChunkReader& reader, int32_t type);
