#include "campaign/transport/rail_network.h"

#include <algorithm>
#include <cstdio>

#include "campaign/army/formation.h"
#include "campaign/army/strength_summary.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/core/fixed_trig.h"
#include "framework/files/language.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr int32_t RailLegCost = 12000;
constexpr uint32_t TrainDeparture = CentisecondsPerHour;
constexpr int32_t UnloadDistance = 1228800;

bool enemies(uint8_t owner, uint8_t side) { return ((owner ^ side) & 3) == 3; }

Facility& placeOf(const CampaignWorld& world, int32_t id) {
    Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return *place;
}

uint16_t railLinkTarget(const CampaignWorld& world, const Facility& place, uint32_t i) {
    const uint32_t link = uint32_t(place.firstRailLink) + i;
    if (link >= world.railLinks.size()) throw Error::format("Array out of range (id=%d)", int(link));
    return world.railLinks[link];
}

uint32_t menOf(const Formation* f) {
    StrengthSummary summary;
    summary.setFilter(1, 0);
    summary.clear();
    f->strengthSummary(summary);
    return summary.men;
}

Formation* firstDependentChild(const Formation* f) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) return c;
    return nullptr;
}

void orderTo(Formation* f, OrderType type, const MapPoint& point) {
    OrderRecord order;
    order.set(type, TransportRoad, point);
    f->setOrdersDown(order);
}

void removeUnit(std::vector<Formation*>& units, const Formation* f) {
    units.erase(std::remove(units.begin(), units.end(), f), units.end());
}

} // namespace

MapPoint pointOnLeg(const MapPoint& a, const MapPoint& b, int64_t rest, int64_t total) {
    auto along = [&](int32_t from, int32_t to) {
        const int64_t pixels = int64_t((from - to) >> 16) * rest / total;
        return int32_t(to + int32_t(uint32_t(int32_t(pixels)) << 16));
    };
    return {along(a.x, b.x), along(a.y, b.y)};
}

int32_t railTravelTime(const MapPoint& a, const MapPoint& b) { return travelSteps(a, b) * RailLegCost; }

uint16_t firstHopOf(const RouteLabels& labels, uint16_t from, uint16_t to) {
    if (to >= labels.size() || labels[to].predecessor == NoRoute) return NoRoute;
    uint16_t hop = to;
    for (size_t steps = 0; steps <= labels.size(); ++steps) {
        const uint16_t before = labels[hop].predecessor;
        if (before == from) return hop;
        if (before == NoRoute || before >= labels.size()) return NoRoute;
        hop = before;
    }
    return NoRoute;
}

uint16_t railRoute(const CampaignWorld& world, uint16_t from, uint16_t to, uint8_t side, RouteLabels* labels) {
    if (from == NoRoute || to == NoRoute || from == to) return NoRoute;
    const size_t count = world.places.count();
    if (count < 2) throw Error::format("rail search queue is full");
    placeOf(world, from);
    placeOf(world, to);
    RouteLabels own;
    RouteLabels& l = labels ? *labels : own;
    return searchRoute(
        count, from, to, l, "rail search queue is full",
        [&](uint16_t p, auto visit) {
            const Facility& place = placeOf(world, p);
            for (uint32_t i = 0; i < place.railLinkCount; ++i) {
                const uint16_t q = railLinkTarget(world, place, i);
                const Facility& next = placeOf(world, q);
                if (enemies(next.owner(), side)) continue;
                visit(q, uint64_t(railTravelTime(place.position, next.position)));
            }
        },
        // A train unloads everybody at a junction, and a junction without a station (a place
        // loses it when it changes hands) sends nobody on: they were held there, short of their
        // journey, walked back to where they boarded and were carried there again, for years.
        [&](uint16_t q) {
            const Facility& place = placeOf(world, q);
            return q != to && place.railLinkCount != 1 && (place.railLinkCount == 2 || place.railStation != 0);
        });
}

void RailNetwork::refuse(Formation* f, const char* text) {
    f->setMovementStateDown(MovementUnderWay);
    f->currentOrder.transport = TransportRoad;
    if (!report) return;
    char line[200];
    snprintf(line, sizeof line, text, f->name(true) ? f->name(true) : "");
    report(line);
}

bool RailNetwork::planMove(CampaignWorld& world, Formation* f, uint16_t from, uint16_t to) {
    if (from == NoRoute || to == NoRoute) {
        f->setMovementStateDown(MovementUnderWay);
        f->currentOrder.transport = TransportRoad;
        return false;
    }
    const Facility& start = placeOf(world, from);
    placeOf(world, to);
    if (!start.railStation) {
        orderTo(f, OrderHold, f->position);
        f->flags |= FormationNewOrder;
        f->setMovementStateDown(MovementUnderWay);
        return false;
    }
    uint16_t hop;
    if (from == uint16_t(cachedFrom) && to == uint16_t(cachedTo)) {
        hop = uint16_t(cachedHop);
    } else {
        try {
            hop = railRoute(world, from, to, f->side(), nullptr);
            if (hop == NoRoute) hop = railRoute(world, from, to, 0, nullptr);
        } catch (const Error&) {
            // A search too large for its queue refuses the move; the game goes on.
            refuse(f, checkedFormat(texts::NoRailRoute, "%s", "No rail route can be found for %s."));
            return false;
        }
        cachedFrom = int16_t(from);
        cachedTo = int16_t(to);
        cachedHop = int16_t(hop);
    }
    // No way there: nothing happens, the formation stays where it is with its order.
    if (hop == NoRoute) return true;
    RailRequest* request = nullptr;
    for (auto& r : requests)
        if (r->from == from && r->hop == hop) {
            request = r.get();
            break;
        }
    if (!request) {
        requests.insert(requests.begin(), std::make_unique<RailRequest>(from, hop, f->side()));
        request = requests.front().get();
    }
    if (std::find(request->units.begin(), request->units.end(), f) == request->units.end())
        request->units.push_back(f);
    f->setMovementStateDown(MovementWaitingForTransport);
    return true;
}

void RailNetwork::advance(CampaignWorld& world, const GameTime& now) {
    forEachStep(lastStep, now, RailStep, [&] {
        cachedFrom = cachedTo = -1;
        loadRequests(world, now);
        moveTrains(world, now);
    });
}

// Boards the request's units until the train is full; false when it is.
bool RailNetwork::loadTrain(Train& train, RailRequest& request) {
    while (train.room > 0 && !request.units.empty()) {
        Formation* first = request.units.front();
        Formation* u = first;
        uint32_t men = menOf(u);
        while (men > uint32_t(train.room)) {
            Formation* child = u->level < LevelBrigade ? firstDependentChild(u) : nullptr;
            if (!child) break;
            u = child;
            men = menOf(u);
        }
        if (men > uint32_t(train.room)) {
            // Nothing of it fits even an empty train: it is told and goes on by road rather
            // than wait for ever.
            if (train.room == TrainCapacity) {
                request.units.erase(request.units.begin());
                refuse(first, checkedFormat(texts::TooBigForTrain, "%s", "%s is too large for any train."));
                continue;
            }
            return false;
        }
        if (!u->isIndependent()) {
            u->setIndependent(true);
            u->flags |= FormationSeparated;
        }
        train.units.push_back(u);
        u->setMovementStateDown(MovementInTransit);
        train.room -= int32_t(men);
        if (u == first) request.units.erase(request.units.begin());
    }
    return train.room > 0;
}

void RailNetwork::loadRequests(CampaignWorld& world, const GameTime& now) {
    for (size_t i = 0; i < requests.size();) {
        RailRequest& r = *requests[i];
        Facility& place = placeOf(world, r.from);
        std::vector<const Train*> full;  // made for this request and full: not searched again
        while (!r.units.empty()) {
            Train* train = nullptr;
            for (auto& t : trains)
                if (!t->moving && t->from == r.from && t->to == r.hop && t->room > 0 &&
                    std::find(full.begin(), full.end(), t.get()) == full.end()) {
                    train = t.get();
                    break;
                }
            if (train) {
                loadTrain(*train, r);
                break;
            }
            // No train here: the request waits for one to come home.
            if (place.trainsAvailable == 0) break;
            auto made = std::make_unique<Train>();
            made->home = made->from = r.from;
            made->to = r.hop;
            made->side = r.side;
            made->due = timeAfter(now, TrainDeparture);
            --place.trainsAvailable;
            trains.insert(trains.begin(), std::move(made));
            if (!loadTrain(*trains.front(), r)) full.push_back(trains.front().get());
        }
        if (requests[i]->units.empty())
            requests.erase(requests.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}

void RailNetwork::moveTrains(CampaignWorld& world, const GameTime& now) {
    for (size_t i = 0; i < trains.size();) {
        Train& t = *trains[i];
        if (timeValue(now) < timeValue(t.due)) {
            if (t.moving) {
                const MapPoint a = placeOf(world, t.from).position, b = placeOf(world, t.to).position;
                const int64_t total = railTravelTime(a, b) / CentisecondsPerMinute;
                const int64_t rest =
                    std::min<int64_t>((timeValue(t.due) - timeValue(now)) / CentisecondsPerMinute, total);
                if (total > 0)
                    for (Formation* u : t.units) u->setPositionDown(pointOnLeg(a, b, rest, total));
            }
            ++i;
            continue;
        }
        if (!t.moving) {
            t.moving = 1;
            t.due = timeAfter(t.due, railTravelTime(placeOf(world, t.from).position, placeOf(world, t.to).position));
            ++i;
            continue;
        }
        arrive(world, t);
        if (t.units.empty()) {
            Facility& home = placeOf(world, t.home);
            if (home.trainsAvailable < 255) ++home.trainsAvailable;
            trains.erase(trains.begin() + ptrdiff_t(i));
            continue;
        }
        t.due = timeAfter(t.due, railTravelTime(placeOf(world, t.from).position, placeOf(world, t.to).position));
        ++i;
    }
}

void RailNetwork::dropUnit(const Formation* f) {
    for (auto& t : trains) removeUnit(t->units, f);
    for (auto& r : requests) removeUnit(r->units, f);
    std::erase_if(requests, [](const auto& r) { return r->units.empty(); });
}

void RailNetwork::arrive(CampaignWorld& world, Train& t) {
    const uint16_t bId = t.to;
    const Facility& b = placeOf(world, bId);
    const Facility& a = placeOf(world, t.from);
    for (Formation* u : t.units) {
        u->setPositionDown(b.position);
        // The journey by rail goes on from here; an order by water given on the way keeps the
        // landing it starts from (a station is no landing).
        for (OrderRecord* order : {&u->currentOrder, &u->destinationOrder})
            if (order->transport == TransportRail) order->originPlace = int16_t(bId);
    }
    auto endsHere = [&](const Formation* u) {
        const int16_t d = u->currentOrder.destinationPlace;
        return d < 0 || d == int16_t(bId);
    };
    if (enemies(b.owner(), t.side)) {
        MapPoint point;
        const int32_t dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
        if (octagonalDistance(dx, dy) >= UnloadDistance) {
            const uint16_t angle = uint16_t(fixedAtan2(dx, dy));
            point = {b.position.x + fixedCos(UnloadDistance, angle), b.position.y + fixedSin(UnloadDistance, angle)};
        } else {
            point = {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2};
        }
        for (Formation* u : t.units) {
            orderTo(u, OrderMarch, b.position);
            u->setPositionDown(point);
            u->setMovementStateDown(MovementUnderWay);
        }
        t.units.clear();
        t.from = bId;
        return;
    }
    if (b.railLinkCount == 2) {
        const uint16_t first = railLinkTarget(world, b, 0);
        const uint16_t next = first == t.from ? railLinkTarget(world, b, 1) : first;
        t.from = bId;
        t.to = next;
        std::vector<Formation*> leaving;
        for (Formation* u : t.units)
            if (endsHere(u)) leaving.push_back(u);
        for (Formation* u : leaving) {
            orderTo(u, OrderMarch, b.position);
            u->setMovementStateDown(MovementUnderWay);
            removeUnit(t.units, u);
        }
        return;
    }
    t.from = bId;
    const std::vector<Formation*> aboard = std::move(t.units);
    t.units.clear();
    for (Formation* u : aboard) {
        u->setMovementStateDown(MovementUnderWay);
        if (endsHere(u)) {
            orderTo(u, u->destinationOrder.type, u->currentOrder.point);
            continue;
        }
        // A unit whose way on cannot be found is left at rest here rather than aboard.
        planMove(world, u, bId, uint16_t(u->currentOrder.destinationPlace));
    }
}
