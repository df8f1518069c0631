#include "battle/files/battle_play.h"

#include <deque>

#include "battle/game/battle_game.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/files/chunk_records.h"
#include "shell/options/game_options.h"

namespace {

enum UnitKind : uint8_t { KindCommand = 0, KindBrigade = 1, KindRegiment = 2 };

// Every formation with a battle unit, roots' trees in order, parents first.
void collectUnits(Formation* f, std::vector<FormationUnit*>& units) {
    for (; f; f = f->nextSibling) {
        if (FormationUnit* u = unitOf(f)) units.push_back(u);
        collectUnits(f->firstChild, units);
    }
}

std::vector<FormationUnit*> unitsOf(const BattleGame& battle) {
    std::vector<FormationUnit*> units;
    if (battle.sides)
        for (Formation* root = battle.sides->first; root; root = root->nextSibling) collectUnits(root->firstChild, units);
    return units;
}

uint8_t kindOf(const FormationUnit& u) {
    if (u.level() == LevelRegiment) return KindRegiment;
    return u.level() == LevelBrigade ? KindBrigade : KindCommand;
}

[[noreturn]] void damaged() { damagedChunk(ChunkCBAT, "state of play"); }

// A reference that must name a formation when it names anything.
Formation* takeRef(bytes::ByteReader& in, const SideList& sides) {
    const uint32_t ref = in.le32();
    if (ref == NoReference) return nullptr;
    Formation* f = decodeUnitRef(sides, ref);
    if (!f && in.ok()) damaged();
    return f;
}

struct UnitPlay {
    GameTime reached;
    uint8_t flags = 0;
    uint8_t moveSteps = 0, slotSide = 0, mirror = 0;
    Formation* slotGuide = nullptr;
    Formation* lentFrom = nullptr;
    Formation* plannerTarget = nullptr;
    std::deque<TimedBattleOrder> queue;
    // Regiments only.
    uint8_t figureRemainder = 0, combat = 0, ranks = 0, files = 0, wantedShape = 0, engagement = 0, fired = 0;
    uint16_t orderedFacing = 0, reload = 0, meleeUntil = 0;
    int32_t targetDistance = 0, distanceWalked = 0;
    Formation* target = nullptr;
    std::vector<Formation*> engagedBy;
};

} // namespace

std::vector<uint8_t> encodeBattlePlay(const BattleGame& battle) {
    std::vector<uint8_t> out{BattlePlayVersion};
    const uint8_t* generator = gameOptions ? gameOptions->random1.state() : nullptr;
    for (size_t i = 0; i < Random::StateBytes; ++i) out.push_back(generator ? generator[i] : 0);
    const SideList* sides = battle.sides;
    auto ref = [&](const Formation* f) { bytes::appendLe32(out, sides ? encodeUnitRef(*sides, f) : NoReference); };
    ref(battle.updateCursor);
    out.push_back(battle.side1Absent);
    out.push_back(battle.side2Absent);
    const std::vector<FormationUnit*> units = unitsOf(battle);
    bytes::appendLe32(out, uint32_t(units.size()));
    for (const FormationUnit* u : units) {
        ref(&u->formation);
        out.push_back(kindOf(*u));
        out.push_back(u->flags);  // the battle chunks do not keep the rout
        appendTime(out, u->reached);
        out.push_back(u->moveSteps);
        out.push_back(u->slotSide);
        ref(u->slotGuide);
        ref(u->lentFrom);
        ref(u->plannerTarget);
        out.push_back(uint8_t(u->queue.size()));
        for (const TimedBattleOrder& t : u->queue) {
            out.push_back(uint8_t(t.order.type));
            appendPoint(out, t.order.point);
            appendTime(out, t.due);
        }
        if (const auto* b = dynamic_cast<const BrigadeUnit*>(u)) out.push_back(b->mirror);
        if (const auto* r = dynamic_cast<const RegimentUnit*>(u)) {
            for (uint8_t v : {r->figureRemainder, r->combat, r->ranks, r->files, r->wantedShape, r->engagement, r->fired})
                out.push_back(v);
            for (uint16_t v : {r->orderedFacing, r->reload, r->meleeUntil}) bytes::appendLe16(out, v);
            bytes::appendLe32(out, uint32_t(r->targetDistance));
            bytes::appendLe32(out, uint32_t(r->distanceWalked));
            ref(r->target());
            bytes::appendLe16(out, uint32_t(r->engagedBy().size()));
            for (const Formation* f : r->engagedBy()) ref(f);
        }
    }
    return out;
}

void decodeBattlePlay(const std::vector<uint8_t>& record, BattleGame& battle) {
    if (!battle.sides) damaged();
    const SideList& sides = *battle.sides;
    bytes::ByteReader in(record);
    if (in.u8() != BattlePlayVersion) damaged();
    uint8_t generator[Random::StateBytes];
    in.read(generator, sizeof generator);
    Formation* cursor = takeRef(in, sides);
    const uint8_t absent1 = in.u8(), absent2 = in.u8();
    const std::vector<FormationUnit*> units = unitsOf(battle);
    if (in.le32() != units.size() || absent1 > 1 || absent2 > 1) damaged();
    // Everything is taken apart and checked before anything changes.
    std::vector<UnitPlay> plays(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const FormationUnit& u = *units[i];
        UnitPlay& p = plays[i];
        if (takeRef(in, sides) != &u.formation || in.u8() != kindOf(u)) damaged();
        p.flags = in.u8();
        p.reached = takeTime(in);
        p.moveSteps = in.u8();
        p.slotSide = in.u8();
        p.slotGuide = takeRef(in, sides);
        p.lentFrom = takeRef(in, sides);
        p.plannerTarget = takeRef(in, sides);
        const uint8_t queued = in.u8();
        if (queued > MaxQueuedOrders) damaged();
        for (int q = 0; q < queued; ++q) {
            const int8_t type = int8_t(in.u8());
            const MapPoint point = takePoint(in);
            const GameTime due = takeTime(in);
            if (type < 0 || type >= OrderTypeCount) damaged();
            p.queue.emplace_back(OrderType(type), point, due);
        }
        if (kindOf(u) == KindBrigade) p.mirror = in.u8();
        if (kindOf(u) == KindRegiment) {
            for (uint8_t* v : {&p.figureRemainder, &p.combat, &p.ranks, &p.files, &p.wantedShape, &p.engagement, &p.fired})
                *v = in.u8();
            for (uint16_t* v : {&p.orderedFacing, &p.reload, &p.meleeUntil}) *v = in.le16();
            p.targetDistance = int32_t(in.le32());
            p.distanceWalked = int32_t(in.le32());
            p.target = takeRef(in, sides);
            const uint16_t engaged = in.le16();
            if (engaged > in.remaining() / 4) damaged();
            for (int e = 0; e < engaged; ++e) p.engagedBy.push_back(takeRef(in, sides));
        }
        if (!in.ok()) damaged();
    }
    if (!in.ok() || in.remaining() != 0) damaged();

    if (gameOptions) gameOptions->random1.restore(generator);
    battle.updateCursor = cursor;
    battle.side1Absent = absent1;
    battle.side2Absent = absent2;
    for (size_t i = 0; i < units.size(); ++i) {
        FormationUnit& u = *units[i];
        UnitPlay& p = plays[i];
        u.flags = p.flags;
        u.reached = p.reached;
        u.moveSteps = p.moveSteps;
        u.slotSide = p.slotSide;
        u.slotGuide = p.slotGuide;
        u.lentFrom = p.lentFrom;
        u.plannerTarget = p.plannerTarget;
        u.queue = std::move(p.queue);
        if (auto* b = dynamic_cast<BrigadeUnit*>(&u)) b->mirror = p.mirror;
        if (auto* r = dynamic_cast<RegimentUnit*>(&u)) {
            r->figureRemainder = p.figureRemainder;
            r->combat = p.combat;
            r->ranks = p.ranks;
            r->files = p.files;
            r->wantedShape = p.wantedShape;
            r->engagement = p.engagement;
            r->fired = p.fired;
            r->orderedFacing = p.orderedFacing;
            r->reload = p.reload;
            r->meleeUntil = p.meleeUntil;
            r->targetDistance = p.targetDistance;
            r->distanceWalked = p.distanceWalked;
            r->restoreEngagement(p.target, std::move(p.engagedBy));
        }
    }
}
