// The campaign's game files as the campaign game uses them: the scenario "gamedata\start.cam"
// (all of it for a new campaign, its fixed parts when a campaign is restored) and the work file
// that carries the changing parts of a campaign across a tactical battle.
//
// Stand-in until the game-file chunks are written: a scenario is built by code (the builder
// below, which the tests fill with small worlds), and the work file holds a record of our own
// with the clock, the points and bounds, and the changing fields of the places, states, build
// orders and water nodes. The real readers and writers replace this file and its source.
#pragma once
#include <cstdint>

class CampaignGame;
class CampaignWorld;

// Builds a scenario into an empty world: with wholeScenario the order of battle and the
// changing parts too, else only the fixed parts (states, places, rail links, water network).
// Null: a scenario with nothing in it.
using ScenarioBuilder = void (*)(CampaignWorld& world, bool wholeScenario);
extern ScenarioBuilder scenarioStandIn;

// The whole scenario into the campaign's world; every city's stores fitted to the supply
// setting, then the ports and landings linked.
void readNewCampaign(const char* fileName, CampaignGame& game);
// The scenario's fixed parts into the world; every city's stores fitted to the supply setting.
void readCampaignScenarioStatics(const char* fileName, CampaignWorld& world);

// The changing parts of the campaign as a "Temporary Campaign" chunk file at the path.
void writeTemporaryCampaign(const char* path, const CampaignGame& game);
// Reads them back into the campaign whose world holds the scenario's fixed parts again. The
// points, bounds and balance are zeroed first; the balance stays 0. A file that does not fit
// the world is an Error.
void readTemporaryCampaign(const char* path, CampaignGame& game);
