// The April 1861 scenario "gamedata\start.cam" as the game holds it: the kit's fixed chunks
// read back into a campaign world by the game's own decoders, both orders of battle built on
// it with the game's formation classes, and the whole written by the game's world writers. A
// separate library from the kit, which stays free of the game's types.
#pragma once
#include <string>

#include "tools/kit/files/scenario_writer.h"
#include "tools/kit/theatre/theatre_sources.h"

#include <memory>

class CampaignWorld;
struct General;
class Regiment;
class SideList;

namespace kit {

// A commander as the order of battle holds one: named, of the side, the rank of the level.
std::unique_ptr<General> generalOf(const GeneralSource& source, uint8_t side, uint8_t rank);
// A regiment's arm and class, men present, morale and experience.
void fillRegiment(Regiment& regiment, const FormationSource& source);

// The fixed part of the world from the statics, as the game reads SSTA, SFAC, RAIL and SWAT,
// with every port linked to its water node.
void loadTheatreStatics(const ScenarioStatics& statics, CampaignWorld& world);

// One side's order of battle into the side list: each formation at its place with its
// commander (rank by level), each regiment with its arm, class, men, morale, experience and
// name. A formation that stands away from its parent moves on its own orders.
void addOrderOfBattle(const OrderOfBattleSource& source, const CampaignWorld& world, SideList& sides);

// Every place held by its own side's forces gets the highest echelon standing on it (the first
// in tree order among equals) as its garrison, as a march onto it would give it.
void garrisonOwnPlaces(CampaignWorld& world);

// The whole starting world: statics, both orders of battle, garrisons.
void buildTheatreWorld(const TheatreSources& sources, const ScenarioStatics& statics, CampaignWorld& world);

// The campaign sources and the map's projection into the scenario file at the path. Empty
// error on success; else what failed.
bool makeTheatreScenario(const std::string& campaignFolder, const std::string& projectionFile,
                         const std::string& path, std::string& error);

} // namespace kit
