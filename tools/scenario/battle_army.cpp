#include "tools/scenario/battle_army.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "campaign/army/army_services.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/campaign_rules.h"
#include "framework/core/fixed_trig.h"
#include "tools/scenario/battle_field.h"
#include "tools/scenario/theatre_world.h"

namespace kit::battle {

namespace {

// How far a command may stand from its parent before it counts as a command of its own, by the
// parent's level (as the battle leashes them).
constexpr int32_t leashByParentLevel[5] = {983040, 491520, 245760, 122880, 61440};
constexpr int32_t FieldEdge = 491520;

// The frontage and depth of a regiment in line, in battle units.
void footprint(const Regiment& r, int32_t& frontage, int32_t& depth) {
    const uint32_t men = r.menPresent;
    switch (r.arm()) {
    case ArmCavalry: {
        const int32_t figures = int32_t((men + 27) / 28);
        frontage = figures * 1954;
        depth = (figures ? 1 : 0) * 3909;
        return;
    }
    case ArmArtillery: {
        const int32_t figures = int32_t((men + 49) / 50);
        frontage = figures * 5585;
        depth = (figures ? 1 : 0) * 8727;
        return;
    }
    default: {
        const int32_t figures = int32_t((men + 49) / 50);
        frontage = (figures + 1) / 2 * 1536;
        depth = (figures ? 2 : 0) * 1536;
        return;
    }
    }
}

BattleOrder orderOf(const Placement& p, MapPoint own) {
    const int8_t type = int8_t(p.order);
    if (orderCategory(type) == 1) return {OrderType(type), own};
    return {OrderType(type), {positionOfYards(p.target.x), positionOfYards(p.target.z)}};
}

// A formation without its own order takes its parent's: a movement shifted by where it stands,
// a stand where it stands.
BattleOrder inherited(const BattleOrder& parent, MapPoint parentAt, MapPoint own) {
    if (parent.category() == 1) return {parent.type, own};
    return {parent.type, own + (parent.point - parentAt)};
}

struct Builder {
    const BattleSource& battle;
    std::vector<UnitStart>& starts;
    uint8_t side;

    void add(const FormationSource& source, Formation* parent, const UnitStart* parentStart) {
        UnitStart start;
        Formation* f = nullptr;
        if (source.level == LevelRegiment) return;  // placed with their brigade
        const Placement& p = battle.placements[size_t(source.tag)];
        start.order = parentStart ? parentStart->order : BattleOrder();
        switch (p.place.kind) {
        case BattlePlace::OnField:
            start.position = {positionOfYards(p.place.at.x), positionOfYards(p.place.at.z)};
            break;
        case BattlePlace::WithParent:
            start.position = parentStart->position;
            start.arriving = parentStart->arriving;
            start.arrivalMinutes = parentStart->arrivalMinutes;
            break;
        case BattlePlace::Arrives: {
            const double length = std::hypot(double(p.place.at.x), double(p.place.at.z));
            const double marched = double(p.place.arrivalMinutes - battle.startMinutes) * marchYardsPerHour(source) / 60.0;
            double x = p.place.at.x + p.place.at.x / length * marched, z = p.place.at.z + p.place.at.z / length * marched;
            // Always beyond the edge, however soon it comes.
            const double out = std::max(std::fabs(x), std::fabs(z));
            if (out < HalfFieldYards + 20) {
                x *= (HalfFieldYards + 20) / out;
                z *= (HalfFieldYards + 20) / out;
            }
            start.position = {positionOfYards(int(std::lround(x))), positionOfYards(int(std::lround(z)))};
            start.arriving = true;
            start.arrivalMinutes = p.place.arrivalMinutes;
            break;
        }
        }
        if (p.facingGiven) start.facing = angleOfCompass(p.facing);
        else if (parentStart) start.facing = parentStart->facing;
        if (p.place.kind == BattlePlace::Arrives) {
            start.facing = uint16_t(fixedAtan2(-start.position.x, -start.position.y));
            start.order = {OrderMarch, MapPoint{}};
            start.independent = true;
        } else if (p.orderGiven) {
            start.order = orderOf(p, start.position);
        } else if (parentStart) {
            start.order = inherited(parentStart->order, parentStart->position, start.position);
        } else {
            start.order = {OrderHold, start.position};
        }
        if (parentStart && p.place.kind == BattlePlace::OnField && parent->level >= LevelArmy) {
            const MapPoint d = start.position - parentStart->position;
            if (octagonalDistance(d.x, d.y) > leashByParentLevel[parent->level]) start.independent = true;
        }
        if (parentStart && parentStart->arriving && p.place.kind == BattlePlace::WithParent) start.independent = false;

        f = parent->createChild(start.position, source.level == LevelArmy ? source.name.c_str() : nullptr);
        f->heading = int16_t(start.facing);
        if (source.hasCommander) {
            std::unique_ptr<General> general = generalOf(source.commander, side, source.level);
            general->unit = f;
            f->commander = std::move(general);
        }
        if (start.independent || source.level == LevelArmy) {
            f->setOwnOrders(true);
            f->setIndependent(true);
            start.independent = true;
        }
        start.formation = f;
        starts.push_back(start);
        const size_t mine = starts.size() - 1;

        if (source.level == LevelBrigade) {
            for (const FormationSource& r : source.children)
                fillRegiment(*static_cast<Regiment*>(f->createChild(start.position, r.name.c_str())), r);
            const UnitStart brigade = starts[mine];
            for (const Slot& s : brigadeSlots(*f, brigade.position, brigade.facing)) {
                UnitStart rs;
                rs.formation = s.regiment;
                rs.position = s.position;
                rs.facing = brigade.facing;
                rs.order = brigade.order.category() == 1 ? BattleOrder(brigade.order.type, s.position) : brigade.order;
                rs.arriving = brigade.arriving;
                rs.arrivalMinutes = brigade.arrivalMinutes;
                s.regiment->position = s.position;
                s.regiment->heading = int16_t(brigade.facing);
                starts.push_back(rs);
            }
            return;
        }
        const UnitStart copy = starts[mine];
        for (const FormationSource& child : source.children) add(child, f, &copy);
    }
};

} // namespace

uint16_t angleOfCompass(int degrees) { return uint16_t(((degrees + 270) % 360) * 65536 / 360); }

int marchYardsPerHour(const FormationSource& formation) {
    int32_t slowest = 0;
    std::vector<const FormationSource*> regiments;
    collectRegiments(formation, regiments);
    for (const FormationSource* r : regiments) {
        const int32_t speed = regimentSpeeds[r->arm][r->grade];
        if (!slowest || speed < slowest) slowest = speed;
    }
    if (!slowest) slowest = regimentSpeeds[0][0];
    // A fifth more on the march; units a 256th of a second's hundredths; 139.636 units a yard.
    const double unitsPerHour = slowest * 6.0 / 5.0 * 360000.0 / 256.0;
    return int(unitsPerHour * (2 * HalfFieldYards) / 983040.0);
}

std::vector<Slot> brigadeSlots(Formation& brigade, MapPoint at, uint16_t facing) {
    std::vector<Regiment*> collected;
    for (uint8_t arm : {uint8_t(ArmArtillery), uint8_t(ArmInfantry), uint8_t(ArmCavalry)})
        for (Formation* c = brigade.firstChild; c && collected.size() < 6; c = c->nextSibling) {
            auto* r = static_cast<Regiment*>(c);
            if (r->arm() == arm && !(r->flags & FormationIndependent)) collected.push_back(r);
        }
    int artillery = 0, infantry = 0;
    for (const Regiment* r : collected) {
        if (r->arm() == ArmArtillery) ++artillery;
        if (r->arm() == ArmInfantry) ++infantry;
    }
    static const uint8_t start[7] = {0, 7, 13, 18, 22, 25, 27};
    static const uint8_t rowTable[28] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                         0, 1, 2, 3, 0, 4, 4, 5, 6, 6, 6, 6, 6, 6};
    static const uint8_t rows[7][5] = {{0x10, 0x20, 0x30, 0x31, 0x32}, {0x20, 0x10, 0x21, 0x32, 0x33},
                                       {0x20, 0x10, 0x21, 0x32, 0x31}, {0x20, 0x10, 0x21, 0x30, 0x31},
                                       {0x20, 0x10, 0x21, 0x12, 0x34}, {0x20, 0x10, 0x21, 0x12, 0x30},
                                       {0x20, 0x10, 0x21, 0x12, 0x23}};
    const uint8_t* row = rows[rowTable[std::min(27, start[std::min(artillery, 6)] + infantry)]];
    std::vector<Slot> slots;
    for (size_t k = 0; k < collected.size(); ++k) {
        MapPoint p = at;
        if (k > 0) {
            const Regiment& guide = *collected[row[k - 1] & 15];
            p = slots[row[k - 1] & 15].position;
            int32_t gw, gd, w, d;
            footprint(guide, gw, gd);
            footprint(*collected[k], w, d);
            const int32_t hf = (gw + w) / 2, hd = (gd + d) / 2;
            switch (row[k - 1] >> 4) {
            case 1: p.x -= fixedSin(hf, facing), p.y += fixedCos(hf, facing); break;
            case 2: p.x += fixedSin(hf, facing), p.y -= fixedCos(hf, facing); break;
            default: p.x -= fixedCos(hd, facing), p.y -= fixedSin(hd, facing); break;
            }
        }
        slots.push_back({collected[k], p});
    }
    return slots;
}

void buildBattleArmies(const BattleSource& battle, SideList& sides, std::vector<UnitStart>& starts) {
    for (uint8_t side = 1; side <= 2; ++side) {
        const OrderOfBattleSource& source = battle.sides[side - 1];
        auto* root = new SideRoot;
        root->sideNumber = side;
        sides.append(root);
        Builder builder{battle, starts, side};
        for (const FormationSource& army : source.armies) builder.add(army, root, nullptr);
        for (const GeneralSource& general : source.unassigned)
            root->addUnassignedGeneral(generalOf(general, side, LevelBrigade));
    }
}

namespace {

// What the maker writes of a unit: its start, no live battle behind it.
class StartRecord : public BattleUnit {
public:
    BattleUnitRecord record() const override { return saved_; }
    void restore(const BattleUnitRecord& saved) override { saved_ = saved; }

private:
    BattleUnitRecord saved_;
};

} // namespace

void giveStartsToUnits(const std::vector<UnitStart>& starts) {
    for (const UnitStart& s : starts) {
        Formation* f = s.formation;
        f->battleUnit = std::make_unique<StartRecord>();
        BattleUnit* unit = f->battleUnit.get();
        unit->position = s.position;
        unit->order = s.order;
        // The battle copies of own orders, descendant own orders, independent, descendant
        // independent.
        unit->flags = uint8_t((f->flags >> 1) & 0x0F);
        if (f->totalMen() == 0) unit->flags |= UnitDestroyed;
        BattleUnitRecord record;
        record.facing = record.heading = s.facing;
        record.shape = 1;
        unit->restore(record);
    }
}

} // namespace kit::battle
