// The rail network: formations waiting at a place for a train, the trains made from those the
// places hold, and the route search over the world's rail links. A train takes up to 10000
// men, leaves an hour after it was made, passes through places with exactly two links and
// unloads at the end of its leg, or short of a place the enemy holds.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/transport/route_labels.h"
#include "framework/graphics/rect.h"

class CampaignWorld;
class Facility;
class Formation;
class MapView;
class Viewport;
template <class T>
class IdArray;

constexpr int32_t TrainCapacity = 10000;
constexpr uint32_t RailStep = 60000;  // ten minutes

// Formations waiting at a place for a train to the next place of their route.
struct RailRequest {
    RailRequest() = default;
    RailRequest(uint16_t from_, uint16_t hop_, uint8_t side_) : from(from_), hop(hop_), side(side_) {}

    uint16_t from = 0;
    uint16_t hop = 0;
    uint8_t side = 0;
    std::vector<Formation*> units;  // in order of arrival; not owned
};

struct Train {
    uint16_t home = 0;  // the place whose train it is
    uint16_t from = 0;
    uint16_t to = 0;
    int32_t room = TrainCapacity;
    std::vector<Formation*> units;  // aboard; not owned
    uint8_t side = 0;
    uint8_t moving = 0;
    GameTime due;  // departure while loading, arrival at to while moving
};

// A message for the player about a move that cannot be made.
using TransportReport = std::function<void(const char* text)>;

class RailNetwork {
public:
    // Frees the trains and requests (the formations are untouched); the step time and the
    // route cache stay.
    void clear() {
        trains.clear();
        requests.clear();
    }

    // The formation asks to go by rail from place from to place to: it waits at from for a
    // train to the first place of its route; with no route nothing happens. A place without a
    // station gives it a hold order where it stands; no place at all sends it by road; a
    // search too large for its queue is reported and the move refused (by road), never an
    // error. False when its order was changed so.
    bool planMove(CampaignWorld& world, Formation* f, uint16_t from, uint16_t to);
    // A formation that is deleted leaves every train and waiting place; a request left empty
    // goes, a train goes on without it.
    void dropUnit(const Formation* f);
    // Every ten minutes up to now: trains made and loaded at the waiting places, then every
    // train moved on. The first call makes one step.
    void advance(CampaignWorld& world, const GameTime& now);

    std::vector<std::unique_ptr<Train>> trains;          // newest first
    std::vector<std::unique_ptr<RailRequest>> requests;  // newest first
    GameTime lastStep;
    int16_t cachedFrom = -1;
    int16_t cachedTo = -1;
    int16_t cachedHop = -1;
    TransportReport report;  // none: refused moves are not told

private:
    void loadRequests(CampaignWorld& world, const GameTime& now);
    bool loadTrain(Train& train, RailRequest& request);
    void moveTrains(CampaignWorld& world, const GameTime& now);
    void arrive(CampaignWorld& world, Train& train);
    void refuse(Formation* f, const char* text);
};

// Hundredths of a second by train from a to b: whole travel steps of 12000.
int32_t railTravelTime(const MapPoint& a, const MapPoint& b);

// The first place after from on a rail route to to, NoRoute when there is none, when either
// end is NoRoute or when they are the same place. Side 0 may use every place; side 1 or 2
// never passes a place of its enemy, and no route runs through a junction without a station.
// Legs cost their travel time. With labels the route stays there for drawRailRoute. Ids are
// checked against their tables; a world of fewer than two places or a full search queue throws
// "rail search queue is full".
uint16_t railRoute(const CampaignWorld& world, uint16_t from, uint16_t to, uint8_t side, RouteLabels* labels);
