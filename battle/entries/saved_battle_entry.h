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
// Plays a battle read from its file on: returns the result of the game it resumed.
using SavedBattlePlay = std::function<int32_t()>;

// The saved battle of the reader (of the type given, its GAME chunk read) made current; the
// play that comes back fights it with fight, once the file may be closed. A battle alone: the
// fight's result. A campaign battle: -2 when the battle was left; otherwise the campaign goes
// on and its result comes back. Nothing of the battle or the campaign is left once the play
// has returned or thrown (a CampaignAborted of a later battle too), nor when reading throws or
// the play goes unplayed.
SavedBattlePlay readSavedBattle(ChunkReader& reader, int32_t type, SavedBattleFight fight);

// readSavedBattle fought on the battle screen, the computer's plans made afresh.
SavedBattlePlay loadSavedBattle(ChunkReader& reader, int32_t type);
