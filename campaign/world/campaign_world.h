// The campaign's world: everything on the strategic map. The side trees of the order of
// battle, the places by id, the rail links, the states, the terrain grid, the build queue,
// the rail and water networks and the pending encounters. The world owns all of them; a place
// id is the index of the place in the place table, and ids (never pointers) are what orders,
// link messages and game files carry. This file also holds the world's daily rules: the day's
// preparations and the supply, attrition and morale pass over every regiment.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/army/side_list.h"
#include "campaign/transport/rail_network.h"
#include "campaign/transport/water_network.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/encounter.h"
#include "campaign/places/facility.h"
#include "campaign/world/id_array.h"
#include "campaign/world/terrain_grid.h"
#include "campaign/places/us_state.h"

// The world's places by id, as the formations' saved links see them too.
class CampaignWar;
class ContactScope;

class PlaceIdTable final : public IdArray<Facility>, public PlaceTable {
public:
    uint16_t indexOf(const Facility* place) const override { return IdArray<Facility>::indexOf(place); }
    Facility* placeAt(uint16_t index) const override { return find(index); }
};

class CampaignWorld {
public:
    // No sides, places or states, no terrain, empty networks, queue and encounters. A
    // formation the side trees delete leaves the trains and the water with it.
    CampaignWorld();
    // The places first, then the networks, the build queue, the terrain, the states and the
    // rail links; the side trees last. Encounters still pending are freed too.
    ~CampaignWorld();
    CampaignWorld(const CampaignWorld&) = delete;
    CampaignWorld& operator=(const CampaignWorld&) = delete;

    // Destroys every place and empties the table. Every link of a formation to a place (held,
    // besieged, halted at or aimed at by the computer opponent) is dropped first, so none is
    // left pointing at a freed place; links saved as ids are kept. The build orders go too.
    void freePlaces();
    // Destroys every state and empties the table.
    void freeStates() { states.clear(); }

    // "art\terrmap.ter" into the terrain grid.
    void loadTerrain(const char* fileName = CampaignTerrainFile);
    // After a new scenario was read: each water node's port places learn their node, those
    // with a landing become ports and port cities of production kind 0 or 2 shipyards; a place
    // that is no port loses its landing, one without rail links its station and trains.
    void linkPortsToWaterNodes();

    // The day's preparations, in this order: the build queue's day, the places' production,
    // the order of battle's upkeep, the enemy spotting (with the terrain rules on) and the
    // water network's day. The war (null for a world on its own) is told of ports bombarded.
    void prepareDay(const GameTime& now, const BuildReport& report, CampaignWar* war);
    // The daily supply, morale, fatigue and attrition pass over every regiment in the side
    // trees, side 1 first; month is the campaign date's (0-11), for the harvest floor. Draws
    // one byte of the first game generator per regiment.
    void dailyPass(uint8_t month);
    // The computer's side (the one that is not the player's) loses its spotted marks, then
    // every brigade of it near a brigade of the player's side marks its group spotted.
    void spotEnemies();

    // The speed over the terrain at the point: unchanged with the terrain rules off
    // (realism setting 6 at 0), else scaled by the cell's percentage (0 when impassable).
    int32_t terrainSpeed(int32_t speed, const MapPoint& at) const;
    // The cell at the point cannot be crossed on foot, whatever the settings.
    bool isImpassable(const MapPoint& at) const;
    // The point itself where it can be crossed; else the nearest point of ground that can, on
    // the map and a quarter of a cell within its cell's edges, or the point itself when no such
    // ground lies within 16 cells.
    MapPoint nearestGround(const MapPoint& at) const;
    // The water network joins the two places' water nodes.
    bool waterRouteExists(const Facility* a, const Facility* b) const;

    // An order a player may give here: a type of 0 to 8, its point on the map, and places
    // that agree with its transport: none on the road; by rail two places on the rail
    // network; by water two places on the water network.
    bool orderFits(const OrderRecord& order) const;
    // An order some game may have written: a transport of 0 to 2, each place none or one of
    // the world's (a water journey names both), its point within a map's size of the map.
    bool orderReadable(const OrderRecord& order) const;

    SideList sides;
    PlaceIdTable places;
    std::vector<uint16_t> railLinks;  // place ids; each place names a run
    IdArray<UsState> states;
    TerrainGrid terrain;
    BuildQueue buildQueue;
    RailNetwork railNetwork;
    WaterNetwork waterNetwork;
    EncounterList encounters;
    // The hour's contact scope, kept for the next hour's filing: no part of the world's state.
    std::unique_ptr<ContactScope> contactScope;
};

// The terrain rules of realism setting 6 are on (above 1).
bool terrainRulesOn();
// A one-player game and the side is not the player's.
bool isComputerSide(uint8_t side);
// The player's own side.
uint8_t playerSide();

// The owner change of a captured place: nothing when the side holds it already; else the
// victory points move as Facility::changeOwner moves them and, when the place had an owner,
// its rail station and trains are cleared, its build orders are removed from the world's
// queue and a city's stores fall to a quarter.
void setPlaceOwner(CampaignWorld& world, Facility* place, uint8_t side, VictoryPoints& points);

// The fourth rating of every commander who took part in the encounter rises: one below 50
// becomes 50, else it gains 5 while that stays below 255; the commanders of the participants'
// subordinates down to brigades gain 5 while that stays at most 255 (one below 50 becomes 50).
void raiseBattleCommanderRatings(CampaignWorld& world, const Encounter& encounter);

// The terrain speed percentage of each code 0-15 (0 impassable), and the daily effect in
// percent of each code 0-15 on each arm 0-3.
constexpr int TerrainCodes = 16;
extern const int8_t terrainSpeedPercent[TerrainCodes];
constexpr int TerrainArms = 4;
extern const int8_t terrainEffectPercent[TerrainArms][TerrainCodes];

// A digest of the whole world: the side trees, the places and their links, states, rail
// links, terrain, water network, build queue and encounters. Two machines in step, a save and
// its load, and two runs of one seed have equal digests.
uint64_t worldHash(const CampaignWorld& world);
