// The world's daily supply, morale, fatigue and attrition pass, and the commanders' experience
// after a battle.
#include <algorithm>
#include <utility>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "shell/options/game_options.h"

const int8_t terrainSpeedPercent[TerrainCodes] = {0, 0, 0, 50, 85, 40, 80, 100, 80, 70, 0, 0, 0, 0, 0, 0};

// Codes 14 and 15 have no effect.
const int8_t terrainEffectPercent[TerrainArms][TerrainCodes] = {
    {0, 90, 90, 50, 30, 60, 20, 0, 60, 30, 90, 0, 0, 0, 0, 0},
    {0, 90, 90, 40, 10, 80, 20, 0, 90, 40, 90, 0, 0, 0, 0, 0},
    {0, 90, 90, 50, 30, 80, 20, 0, 90, 60, 90, 0, 0, 0, 0, 0},
    {0, 0, -10, -1, -1, -1, -3, -1, -1, -1, -15, -1, -1, -1, 0, 0},
};

namespace {

// By the order type 0-8 of the brigade's current order.
constexpr int moraleChange[OrderTypeCount] = {-10, -5, -15, 15, 10, 5, -20, -30, -40};
constexpr int fatigueChange[OrderTypeCount] = {20, 10, 40, -30, -20, -25, 20, 40, 60};
constexpr int menChange[OrderTypeCount] = {-10, -3, -15, 15, 10, 5, -10, -15, -20};

constexpr int32_t NoSupply = -10;
constexpr int32_t FullSupply = 255;
// Nearer than this to its supplying place a brigade is fully supplied.
constexpr int32_t SupplyDoorstep = 122880;  // 1.875
// In the harvest months (July to September, 0-based 6 to 8) supply never falls below this
// unless the brigade is nearly fully supplied anyway.
constexpr int32_t HarvestFloor = 50;
constexpr int32_t HarvestFloorBelow = 247;
constexpr uint8_t SupplyClassBonus = 3;  // regiments of this class get 2 more

int clamp255(int64_t v) { return int(std::clamp<int64_t>(v, 0, 255)); }

// An order type outside 0-8 never comes from an honest source; it counts as holding.
int rowOf(int8_t type) { return type >= 0 && type < OrderTypeCount ? type : int8_t(OrderHold); }

// Map scale arithmetic: a + a x b / 100, truncating toward zero.
int64_t adjusted(int64_t value, int64_t percent) { return value + value * percent / 100; }

bool enemyPlace(const Facility& place, uint8_t side) { return (place.owner() ^ side) == 3; }

// The places that can supply a side's brigades (its own or nobody's depots, and railheads
// unless the setting wants depots only), in id order with their positions: nothing a day's pass
// changes, so they are gathered once a pass instead of a walk of every place per brigade.
struct SupplyPoint {
    MapPoint position;
    const Facility* place;
};

class SupplySources {
public:
    SupplySources(const CampaignWorld& world, uint8_t setting) : world_(world), setting_(setting) {}

    const std::vector<SupplyPoint>& of(uint8_t side) {
        for (const auto& [s, points] : bySide_)
            if (s == side) return points;
        std::vector<SupplyPoint> points;
        for (const auto& place : world_.places) {
            if (!place || enemyPlace(*place, side)) continue;
            const bool depot = place->typeFlags & PlaceDepot;
            const bool railhead = setting_ < 3 && place->railLinkCount != 0;
            if (depot || railhead) points.push_back({place->position, place.get()});
        }
        bySide_.emplace_back(side, std::move(points));
        return bySide_.back().second;
    }

private:
    const CampaignWorld& world_;
    uint8_t setting_;
    std::vector<std::pair<uint8_t, std::vector<SupplyPoint>>> bySide_;
};

// The supply value of the brigade's position: -10 without a supplying place in range, 255 at
// its doorstep or with the simple supply rule, else falling off with the distance.
int32_t supplyValue(SupplySources& sources, const Formation& brigade, uint8_t supplySetting) {
    const Formation* first = brigade.firstChild;
    const Facility* best = nullptr;
    int32_t bestDistance = 0;
    for (const SupplyPoint& p : sources.of(brigade.side())) {
        const int32_t d = campaignDistance(first->position, p.position);
        if (!withinSupply(d) || (best && d >= bestDistance)) continue;
        best = p.place;
        bestDistance = d;
    }
    if (!best) return NoSupply;
    if (supplySetting < 2 || bestDistance < SupplyDoorstep) return FullSupply;
    return FullSupply - int32_t(int64_t(bestDistance - SupplyDoorstep) * FullSupply / supplyRadius);
}

void supplyBrigade(const CampaignWorld& world, SupplySources& sources, Formation& brigade, uint8_t month) {
    const uint8_t setting = realismLevel(RealismAttrition);
    if (setting == 0) {
        for (Formation* r = brigade.firstChild; r; r = r->nextSibling)
            if (Regiment* reg = asRegiment(r)) reg->supply = FullSupply;
        return;
    }
    if (world.places.count() == 0 || !brigade.firstChild) return;
    const int32_t v = supplyValue(sources, brigade, setting);
    const bool harvest = v < HarvestFloorBelow && month >= 6 && month <= 8;
    for (Formation* r = brigade.firstChild; r; r = r->nextSibling) {
        Regiment* reg = asRegiment(r);
        if (!reg) continue;
        const int32_t s = v + reg->supply + (reg->kind() == SupplyClassBonus ? 2 : 0);
        reg->supply = uint8_t(harvest && s < HarvestFloor ? HarvestFloor : clamp255(s));
    }
}

struct Settings {
    uint8_t supply = realismLevel(RealismAttrition);
    uint8_t fatigue = realismLevel(RealismFatigue);
    uint8_t terrain = realismLevel(RealismMovement);
    uint8_t morale = realismLevel(RealismCommand);
};

void moraleFatigueAndMen(const CampaignWorld& world, const Formation& brigade, Regiment& reg, const Settings& s) {
    const OrderRecord& order = brigade.currentOrder;
    const uint8_t state = static_cast<const Brigade&>(brigade).state;
    // A brigade that did not march today, halted or standing where its order left it, wears
    // itself out no more than one that holds.
    const bool stood = (state & BrigadeHaltedFromExhaustion) || !(state & BrigadeMarchedToday);
    const int row = rowOf(order.type);
    const int marchRow = stood ? OrderHold : row;
    const int effect = terrainEffectPercent[reg.arm()][world.terrain.codeAt(reg.position) & (TerrainCodes - 1)];

    if (s.morale != 0) {
        int64_t m = moraleChange[row];
        if (order.transport == TransportWater) m = 5;
        if (order.transport == TransportRail) m = 10;
        int64_t a = 0;
        if (s.terrain >= 2) a = effect;
        if (s.terrain >= 3 && brigade.commander) a += brigade.commander->ratings[1] / 50 - 2;
        if (s.terrain >= 4 && s.supply != 0) a += reg.supply / 50 - 2;
        if (a != 0) m = adjusted(m, a);
        reg.morale = uint8_t(clamp255(reg.morale + m * reg.morale / 100));
    }

    if (s.fatigue >= 1) {
        reg.fatigue = uint8_t(reg.fatigue > 10 ? reg.fatigue - 10 : 0);
        if (order.transport == TransportRoad) {
            int64_t f = fatigueChange[marchRow] + 20 - reg.supply * 20 / 255;
            if (f != 0) {
                int64_t a = 0;
                if (s.terrain >= 2) a = effect;
                if (s.terrain >= 4) a += reg.morale / 50 - 2;
                if (a != 0) f = adjusted(f, a);
                reg.fatigue = uint8_t(clamp255(reg.fatigue + f));
            }
        }
    }

    int64_t r = 1 + (gameOptions ? gameOptions->random1.nextByte() & 1 : 0);
    if (order.transport == TransportRoad) {
        r += menChange[marchRow];
        if (s.fatigue >= 2) r += (255 - reg.fatigue) / 50 - 2;
    }
    if (r == 0 || reg.menPresent == 0) return;
    if (r < 0) {
        const int64_t moved = std::min<int64_t>(int64_t(reg.menPresent) * -r / 100, reg.menPresent);
        reg.menPresent = uint16_t(reg.menPresent - moved);
        reg.menAbsent = uint16_t(std::min<int64_t>(reg.menAbsent + moved, UINT16_MAX));
    } else {
        int64_t moved = std::min<int64_t>(reg.menAbsent, (int64_t(reg.menAbsent) * r + 99) / 100);
        // Neither count leaves 16 bits: what does not fit stays absent.
        moved = std::min<int64_t>(moved, UINT16_MAX - reg.menPresent);
        reg.menAbsent = uint16_t(reg.menAbsent - moved);
        reg.menPresent = uint16_t(reg.menPresent + moved);
    }
}

template <class Visit>
void forEachBrigade(Formation* formation, Visit visit) {
    for (Formation* c = formation->firstChild; c; c = c->nextSibling) {
        if (c->level == LevelBrigade)
            visit(*c);
        else if (c->level < LevelBrigade)
            forEachBrigade(c, visit);
    }
}

// A participant's commander: up to 50, else 5 more while that stays below 255. Those of its
// subordinates down to brigades: the same, but 5 more while that reaches 255 at most.
void raiseRating(General* g, int limit) {
    if (!g) return;
    uint8_t& r = g->ratings[3];
    if (r < 50)
        r = 50;
    else if (r + 5 < limit)
        r = uint8_t(r + 5);
}

void raiseSubordinates(Formation* f) {
    if (f->level >= LevelBrigade) return;
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        raiseRating(c->commander.get(), 256);
        raiseSubordinates(c);
    }
}

} // namespace

void CampaignWorld::dailyPass(uint8_t month) {
    const Settings settings;
    SupplySources sources(*this, settings.supply);
    for (uint8_t side = 1; side <= 2; ++side) {
        SideRoot* root = sides.find(side);
        if (!root) continue;
        forEachBrigade(root, [&](Formation& brigade) {
            supplyBrigade(*this, sources, brigade, month);
            for (Formation* r = brigade.firstChild; r; r = r->nextSibling)
                if (Regiment* reg = asRegiment(r)) moraleFatigueAndMen(*this, brigade, *reg, settings);
            static_cast<Brigade&>(brigade).state &= uint8_t(~BrigadeMarchedToday);
        });
    }
}

void raiseBattleCommanderRatings(CampaignWorld&, const Encounter& encounter) {
    for (const EncounterParticipant* p = encounter.firstParticipant.get(); p; p = p->next.get()) {
        if (!p->formation) continue;
        raiseRating(p->formation->commander.get(), 255);
        raiseSubordinates(p->formation);
    }
}
