// One historical battle made from its sources: the battlefield's terrain and field objects,
// both orders of battle in the game's formation classes with every unit's start, and the time
// the fighting began, all held by the game's own battle object, which writes the battle
// scenario file with the game's own writers.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "campaign/game_time.h"
#include "tools/kit/battle/battle_sources.h"
#include "tools/scenario/battle_army.h"

class BattleGame;
class SceneryGrid;
class SideList;
class Terrain;

namespace kit::battle {

struct HistoricalBattle {
    HistoricalBattle();
    ~HistoricalBattle();

    BattleSource source;
    // The battle itself: it owns its side list, terrain and field objects; its clock is the
    // start. Never current once made.
    std::unique_ptr<BattleGame> game;
    Terrain* terrain = nullptr;          // the game's
    SceneryGrid* fieldObjects = nullptr; // the game's
    SideList* sides = nullptr;           // the game's
    std::vector<UnitStart> starts;  // every formation, parents first; units hold them too
    GameTime start;                 // the day and hour the fighting began
};

// Where the sources of every battle are: data/battles (battles.txt, states.txt and one folder a
// battle) and the campaign's states.
struct BattleSourcePaths {
    std::string battles;    // data/battles
    std::string campaign;   // data/campaign
};

// Reads, checks and builds one battle (its folder's name as battles.txt gives it). Throws
// theatre_text::SourceError for a fault of the sources, std::runtime_error for a field that
// cannot be built.
std::unique_ptr<HistoricalBattle> makeHistoricalBattle(const BattleSourcePaths& paths, const std::string& folder);

// The picture of a made battle: the field, its labelled landmarks, the units marked by side
// (blue the Union, grey the Confederacy; arriving formations at the edge they come in by), a
// title with the date, the hour and each side's men.
void writeBattlePicture(const HistoricalBattle& battle, const std::string& path);

// The battle scenario file (type 3, flags 1 so its field objects are read) written by the
// battle's own chunk writer; written beside the path and put in place when whole.
void writeBattleScenario(const HistoricalBattle& battle, const std::string& path);
// The scenario's name in the game directory: "gamedata\<FILE>.BTL".
std::string scenarioFileName(const HistoricalBattle& battle);

// Men present of a side (1 or 2), regiments arriving later included.
uint32_t menOfSide(const HistoricalBattle& battle, uint8_t side);

} // namespace kit::battle
