// One historical battle made from its sources: the battlefield's terrain and field objects,
// both orders of battle in the game's formation classes with every unit's start, and the time
// the fighting began. This is everything a battle scenario file holds; the battle game object
// takes it over to write the file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "campaign/game_time.h"
#include "tools/kit/battle/battle_sources.h"
#include "tools/scenario/battle_army.h"

class SceneryGrid;
class SideList;
class Terrain;

namespace kit::battle {

struct HistoricalBattle {
    HistoricalBattle();
    ~HistoricalBattle();

    BattleSource source;
    std::unique_ptr<Terrain> terrain;
    std::unique_ptr<SceneryGrid> fieldObjects;
    std::unique_ptr<SideList> sides;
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

// Men present of a side (1 or 2), regiments arriving later included.
uint32_t menOfSide(const HistoricalBattle& battle, uint8_t side);

} // namespace kit::battle
