/*
 * Keeps the world's own rules: freeing places together with every formation link into them, tying
 * ports to water nodes, the day's preparations, enemy spotting, terrain speeds and the nearest
 * crossable ground, and the checks on orders given or read. The constructor hooks the side trees'
 * delete callback to both transport networks. freePlaces walks the side trees before the place
 * table is cleared, so the destructor calls it first while the sides still exist. setPlaceOwner
 * and the three option queries at the end read the global game options.
 */
#include "campaign/world/campaign_world.h"

#include <algorithm>
#include <cstdint>

#include "campaign/movement/contact.h"
#include "campaign/rules/campaign_rules.h"
#include "framework/core/error.h"
#include "shell/options/game_options.h"

namespace {

// Over a sibling chain and every subtree below it.
void dropPlaceLinks(Formation* first) {
    // Each formation with a place link forgets it, and any computer target is cleared, so no
    // pointer into the place table outlives the place; the recursion covers every child chain.
    for (Formation* f = first; f; f = f->nextSibling) {
        if (f->place) forgetPlace(f);
        if (f->aiState) f->aiState->target = nullptr;
        dropPlaceLinks(f->firstChild);
    }
}

// Every army, corps, division and brigade below the formation, in tree order.
template <class Visit>
void forEachCommand(Formation* formation, Visit visit) {
    // Levels numbered past LevelBrigade are neither visited nor descended into, so regiments are
    // never reached.
    for (Formation* c = formation->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        visit(c);
        forEachCommand(c, visit);
    }
}

} // namespace

CampaignWorld::CampaignWorld() {
    // The lambda captures this; the side list is a member of the world and cannot outlive it. A
    // deleted formation leaves both networks, so no train or fleet keeps a pointer to it.
    sides.onDelete = [this](Formation* f) {
        railNetwork.dropUnit(f);
        waterNetwork.dropUnit(f);
    };
}

CampaignWorld::~CampaignWorld() {
    // Goes first because freePlaces reads the side trees, which are destroyed only after this
    // body.
    freePlaces();
    waterNetwork.clear();
    railNetwork.clear();
    buildQueue.clear();
    freeStates();
    railLinks.clear();
}

void CampaignWorld::freePlaces() {
    // Both the assigned tree and the unassigned chain of each side root.
    for (Formation* root = sides.first; root; root = root->nextSibling) {
        dropPlaceLinks(root->firstChild);
        dropPlaceLinks(static_cast<SideRoot*>(root)->firstUnassigned);
    }
    // The orders name their places.
    buildQueue.clear();
    places.clear();
}

void CampaignWorld::loadTerrain(const char* fileName) { terrain.load(fileName); }

void CampaignWorld::linkPortsToWaterNodes() {
    for (uint16_t i = 0; i < waterNetwork.nodeCount(); ++i) {
        const WaterNode& node = waterNetwork.nodeAt(i);
        for (uint32_t k = 0; k < node.portCount; ++k) {
            const uint32_t entry = uint32_t(node.firstPort) + k;
            // A node whose run of ports passes the end of the port list throws. For example,
            // firstPort 10 with portCount 3 and 12 ports reaches entry 12.
            if (entry >= waterNetwork.ports.size()) throw Error::format("Array out of range (id=%d)", int(entry));
            Facility* place = places.at(waterNetwork.ports[entry]);
            if (!place) continue;
            place->waterNode = i;
            // A place without a landing still learns its node but gets no port flag.
            if (place->landing == 0) continue;
            place->typeFlags |= PlacePort;
            if (City* city = place->asCity(); city && (city->productionKind() == 0 || city->productionKind() == 2))
                place->typeFlags |= PlaceShipyard;
        }
    }
    // Runs only after every node is done, so a place that any node made a port keeps its landing.
    for (const auto& place : places) {
        if (!place) continue;
        if (!(place->typeFlags & PlacePort)) {
            place->landing = 0;
            place->landingExtra = 0;
        }
        if (place->railLinkCount == 0) {
            place->railStation = 0;
            place->trainsAvailable = 0;
        }
    }
}

void CampaignWorld::prepareDay(const GameTime& now, const BuildReport& report, CampaignWar* war) {
    buildQueue.processDay(*this, now, report);
    updateAllFacilities(places);
    sides.startOfDayUpkeep();
    if (terrainRulesOn()) spotEnemies();
    waterNetwork.dailyUpdate(*this, war);
}

void CampaignWorld::spotEnemies() {
    const uint8_t own = playerSide();
    // own ^ 3 maps side 1 to 2 and 2 to 1.
    SideRoot* them = sides.find(uint8_t(own ^ 3));
    if (!them) return;
    // The marks are cleared before any are set, so a group unseen today loses yesterday's mark.
    // This happens even when the player's side is missing.
    forEachCommand(them, [](Formation* f) { f->flags2 &= uint8_t(~FormationSpotted); });
    const SideRoot* us = sides.find(own);
    if (!us) return;
    // Only own brigades in the squares round an enemy brigade can be near enough to see it;
    // nothing else is looked up, so only they are filed.
    const ContactScope scope(*this, us);
    forEachCommand(them, [&](Formation* f) {
        if (f->level != LevelBrigade) return;
        // Where each stands as filed: its own record need not be read.
        scope.brigadesNear(us, f->position);
        for (const MapPoint& w : scope.brigadesNearAt())
            if (withinSpotting(campaignDistance(f->position, w))) {
                // The mark goes on the brigade's independent ancestor, and one own brigade in
                // range is enough to stop the search.
                f->independentAncestor()->flags2 |= FormationSpotted;
                return;
            }
    });
}

int32_t CampaignWorld::terrainSpeed(int32_t speed, const MapPoint& at) const {
    // Unlike terrainRulesOn, which needs a level above 1, any nonzero level scales the speed here.
    if (realismLevel(RealismMovement) == 0) return speed;
    const int32_t p = terrainSpeedPercent[terrain.codeAt(at) & (TerrainCodes - 1)];
    if (p == 0) return 0;
    if (p == 100) return speed;
    // 64-bit arithmetic keeps large speeds from overflowing: speed 1000 on a code of 85 percent
    // gives 850.
    return int32_t(int64_t(speed) * p / 100);
}

bool CampaignWorld::isImpassable(const MapPoint& at) const {
    return terrainSpeedPercent[terrain.codeAt(at) & (TerrainCodes - 1)] == 0;
}

MapPoint CampaignWorld::nearestGround(const MapPoint& at) const {
    constexpr int64_t Reach = 16;
    constexpr int32_t Margin = TerrainCellSize / 4;
    if (!isImpassable(at)) return at;
    // The point of the cell nearest to at, kept off its edges.
    auto within = [](int32_t v, int64_t cell) {
        // The cell's span, shrunk by a quarter cell at each end, keeps the chosen point off the
        // cell's edges.
        const int64_t low = cell * TerrainCellSize + Margin, high = (cell + 1) * TerrainCellSize - 1 - Margin;
        return int32_t(std::clamp<int64_t>(v, low, high));
    };
    const int64_t column = at.x / TerrainCellSize, row = at.y / TerrainCellSize;
    MapPoint best = at;
    int32_t bestDistance = INT32_MAX;
    // Ring by ring round the point's cell; a ring's cells lie at least a cell less than its
    // number away, so the search ends once that is beyond the best found.
    for (int64_t ring = 1; ring <= Reach && (ring - 1) * TerrainCellSize <= bestDistance; ++ring)
        for (int64_t r = row - ring; r <= row + ring; ++r) {
            // Every cell of the ring's first and last rows, the two ends of the rows between.
            const int64_t step = r == row - ring || r == row + ring ? 1 : 2 * ring;
            // On the ring's top and bottom rows the step is 1. On the rows between it is 2*ring,
            // which visits only column-ring and column+ring.
            for (int64_t c = column - ring; c <= column + ring; c += step) {
                // Cells off the map, including negative rows and columns, are skipped.
                if (c < 0 || r < 0 || c >= terrain.width() || r >= terrain.height()) continue;
                if (terrainSpeedPercent[terrain.codeOfCell(c, r) & (TerrainCodes - 1)] == 0) continue;
                const MapPoint p{within(at.x, c), within(at.y, r)};
                const int32_t d = campaignDistance(at, p);
                if (d < bestDistance) {
                    best = p;
                    bestDistance = d;
                }
            }
        }
    // Still the point itself when no crossable cell lay within Reach rings.
    return best;
}

bool CampaignWorld::waterRouteExists(const Facility* a, const Facility* b) const {
    // A place with no water node joins nothing.
    if (a->waterNode == NoPlaceId || b->waterNode == NoPlaceId) return false;
    if (a->waterNode == b->waterNode) return true;
    // Any waters: whether the two ports are joined at all, not who holds the way.
    return waterRoute(waterNetwork, a->waterNode, b->waterNode, true, nullptr, nullptr) != NoRoute;
}

bool CampaignWorld::orderFits(const OrderRecord& order) const {
    // Any type outside 0 to OrderTypeCount-1, a transport past water, or a point off the map fails
    // before the places are looked up.
    if (order.type < 0 || order.type >= OrderTypeCount || order.transport > TransportWater || !onMap(order.point))
        return false;
    const Facility* from = places.find(order.originPlace);
    const Facility* to = places.find(order.destinationPlace);
    switch (order.transport) {
    // A road order must name no place, with -1 on both ends.
    case TransportRoad: return order.originPlace == -1 && order.destinationPlace == -1;
    case TransportRail: return from && to && from->railLinkCount && to->railLinkCount;
    default:
        return from && to && from->waterNode < waterNetwork.nodeCount() && to->waterNode < waterNetwork.nodeCount();
    }
}

bool CampaignWorld::orderReadable(const OrderRecord& order) const {
    // -1 stands for no place; any other id must be in the table.
    auto placeOrNone = [this](int16_t id) { return id == -1 || places.find(id); };
    if (order.transport > TransportWater || !withinMapReach(order.point)) return false;
    if (!placeOrNone(order.originPlace) || !placeOrNone(order.destinationPlace)) return false;
    // Only a water journey needs both ends named.
    return order.transport != TransportWater || (order.originPlace != -1 && order.destinationPlace != -1);
}

void setPlaceOwner(CampaignWorld& world, Facility* place, uint8_t side, VictoryPoints& points) {
    // A side above 2, or the side that already owns the place, changes nothing.
    if (side > 2 || place->owner() == side) return;
    const bool hadOwner = place->owner() != 0;
    place->changeOwner(side, points);
    // Taking a place of nobody's only moves the points.
    if (!hadOwner) return;
    if (place->railStation != 0) {
        place->railStation = 0;
        place->trainsAvailable = 0;
    }
    world.buildQueue.removeOrdersOf(place);
    // Only places that have stores lose three quarters of them.
    if (StoresVector* stores = place->stores()) stores->divideRounded(4);
}

bool terrainRulesOn() { return realismLevel(RealismMovement) > 1; }

// Without game options, no side counts as the computer's.
bool isComputerSide(uint8_t side) { return gameOptions && gameOptions->players == 1 && side != gameOptions->ownSide; }

// Without game options the player is side 1.
uint8_t playerSide() { return gameOptions ? gameOptions->ownSide : 1; }
