#include "campaign/files/world_chunks.h"

#include <algorithm>
#include <memory>

#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/world/campaign_war.h"
#include "campaign/rules/campaign_rules.h"
#include "framework/core/error.h"
#include "shell/options/game_options.h"

namespace {

using bytes::ByteReader;
using bytes::appendLe16;
using bytes::appendLe32;

constexpr int Personalities = Side1Personalities + Side2Personalities;
constexpr size_t WorldValuesBytes[4] = {18, 20, 21, 21};

[[noreturn]] void outputFailed() { throw Error::format("Error in output file"); }

// A formation reference of a rail or water record, 32 bits wide.
void appendUnit(std::vector<uint8_t>& out, const SideList& sides, const Formation* f) {
    appendLe32(out, encodeUnitRef(sides, f));
}

// A node or place index of a record: one of the table, or none.
void checkOptional(uint16_t index, uint32_t count) {
    if (index != NoRoute) checkIndex(index, count);
}

void checkSide(uint8_t side, uint32_t id) {
    if (side > 2) damagedChunk(id, "side");
}

// A run [first, first + count) of a table.
void checkRun(uint32_t first, uint32_t count, size_t size, uint32_t id) {
    if (count > 0 && first + count > size) damagedChunk(id, "table run");
}

// A place's garrison or besieger slot: none, or a formation attached to it in that mode.
Formation* slotFormation(const CampaignWorld& world, const Facility& place, uint32_t reference, uint8_t mode) {
    if (reference == NoReference) return nullptr;
    Formation* f = decodeUnitRef(world.sides, reference);
    if (!f || f->place != &place || f->attachment != mode)
        damagedChunk(ChunkDFAC, mode == AttachedGarrison ? "garrison" : "besieger");
    return f;
}

} // namespace

// --- DWLD -------------------------------------------------------------------------------------

namespace {

// What a saved war needs besides its world to go on night by night as it would have: the
// game's generator, which every rule of the war draws from, the marks the water nodes keep
// from one day to the next (a port shelled, a fleet outmatched), which no other chunk holds,
// and where the computer opponent last sent each formation. Written into saved campaigns only:
// the work file of a fought battle leaves the generator to the battle, and its formations stay
// in memory.
struct SentMemory {
    Formation* formation = nullptr;
    AiUnitState sent;
};

struct BeatenMemory {
    Formation* formation = nullptr;
    uint16_t place = 0xFFFF;
    uint16_t day = 0;
};

struct StillMemory {
    Formation* formation = nullptr;
    uint16_t since = 0xFFFF;
};

struct CampaignPlay {
    uint8_t generator[Random::StateBytes] = {};
    std::vector<uint8_t> nodeFlags;
    std::vector<SentMemory> sent;
    std::vector<BeatenMemory> beaten;
    std::vector<StillMemory> still;
};

// Every formation with an opponent's record, trees in order, parents first.
template <class Visit>
void forEachOpponentRecord(const SideList& sides, Visit visit) {
    std::vector<Formation*> stack;
    for (Formation* root = sides.first; root; root = root->nextSibling) stack.push_back(root);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Formation* f = stack.back();
        stack.pop_back();
        if (f->aiState) visit(f);
        std::vector<Formation*> children;
        for (Formation* c = f->firstChild; c; c = c->nextSibling) children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

void appendCampaignPlay(std::vector<uint8_t>& out, const CampaignWar& game) {
    out.push_back(CampaignPlayVersion);
    const uint8_t* generator = gameOptions ? gameOptions->random1.state() : nullptr;
    for (size_t i = 0; i < Random::StateBytes; ++i) out.push_back(generator ? generator[i] : 0);
    const WaterNetwork& water = game.world->waterNetwork;
    appendLe16(out, water.nodeCount());
    for (const auto& n : water.nodes) out.push_back(n->flags);
    std::vector<const Formation*> remembered;
    forEachOpponentRecord(game.world->sides, [&](const Formation* f) {
        if (f->aiState->sent) remembered.push_back(f);
    });
    if (remembered.size() > 0xFFFF) throw Error::format("Too many formations to save");
    appendLe16(out, uint32_t(remembered.size()));
    for (const Formation* f : remembered) {
        const AiUnitState& s = *f->aiState;
        appendUnit(out, game.world->sides, f);
        out.push_back(s.sent);
        appendPoint(out, s.sentTo);
        appendLe16(out, s.sentToDay);
        appendPoint(out, s.sentBefore);
        appendLe16(out, s.sentBeforeDay);
    }
    std::vector<const Formation*> beaten;
    forEachOpponentRecord(game.world->sides, [&](const Formation* f) {
        if (f->aiState->beatenAt != 0xFFFF) beaten.push_back(f);
    });
    if (beaten.size() > 0xFFFF) throw Error::format("Too many formations to save");
    appendLe16(out, uint32_t(beaten.size()));
    for (const Formation* f : beaten) {
        appendUnit(out, game.world->sides, f);
        appendLe16(out, f->aiState->beatenAt);
        appendLe16(out, f->aiState->beatenDay);
    }
    std::vector<const Formation*> still;
    forEachOpponentRecord(game.world->sides, [&](const Formation* f) {
        if (f->aiState->stillSince != 0xFFFF) still.push_back(f);
    });
    if (still.size() > 0xFFFF) throw Error::format("Too many formations to save");
    appendLe16(out, uint32_t(still.size()));
    for (const Formation* f : still) {
        appendUnit(out, game.world->sides, f);
        appendLe16(out, f->aiState->stillSince);
    }
}

// Taken apart and checked before anything is applied: the record belongs to this world.
CampaignPlay takeCampaignPlay(ByteReader& in, const CampaignWar& game) {
    auto damaged = [] { damagedChunk(ChunkDWLD, "state of play"); };
    CampaignPlay play;
    const uint8_t version = in.u8();
    if (version < 1 || version > CampaignPlayVersion) damaged();
    in.read(play.generator, sizeof play.generator);
    const uint16_t nodes = in.le16();
    if (!in.ok() || nodes != game.world->waterNetwork.nodeCount() || in.remaining() < nodes) damaged();
    play.nodeFlags.resize(nodes);
    in.read(play.nodeFlags.data(), nodes);
    const uint16_t remembered = in.le16();
    for (uint32_t i = 0; i < remembered && in.ok(); ++i) {
        SentMemory m;
        m.formation = decodeUnitRef(game.world->sides, in.le32());
        m.sent.sent = in.u8();
        m.sent.sentTo = takePointInReach(in, ChunkDWLD, "state of play");
        m.sent.sentToDay = in.le16();
        m.sent.sentBefore = takePointInReach(in, ChunkDWLD, "state of play");
        m.sent.sentBeforeDay = in.le16();
        if (in.ok() && (!m.formation || !m.formation->aiState || m.sent.sent == 0 || m.sent.sent > 2)) damaged();
        play.sent.push_back(m);
    }
    // Version 1 remembers no beaten group.
    const uint16_t beaten = version >= 2 ? in.le16() : 0;
    for (uint32_t i = 0; i < beaten && in.ok(); ++i) {
        BeatenMemory m;
        m.formation = decodeUnitRef(game.world->sides, in.le32());
        m.place = in.le16();
        m.day = in.le16();
        if (in.ok() && (!m.formation || !m.formation->aiState || m.place >= game.world->places.count())) damaged();
        play.beaten.push_back(m);
    }
    // Before version 3 no formation was seen standing still: each is seen afresh.
    const uint16_t still = version >= 3 ? in.le16() : 0;
    for (uint32_t i = 0; i < still && in.ok(); ++i) {
        StillMemory m;
        m.formation = decodeUnitRef(game.world->sides, in.le32());
        m.since = in.le16();
        if (in.ok() && (!m.formation || !m.formation->aiState || m.since == 0xFFFF)) damaged();
        play.still.push_back(m);
    }
    if (!in.ok() || in.remaining() != 0) damaged();
    return play;
}

void applyCampaignPlay(const CampaignPlay& play, CampaignWar& game) {
    if (gameOptions) gameOptions->random1.restore(play.generator);
    WaterNetwork& water = game.world->waterNetwork;
    for (size_t i = 0; i < play.nodeFlags.size(); ++i) water.nodes[i]->flags = play.nodeFlags[i];
    forEachOpponentRecord(game.world->sides, [](Formation* f) { f->aiState->sent = 0; });
    for (const SentMemory& m : play.sent) {
        AiUnitState& s = *m.formation->aiState;
        s.sent = m.sent.sent;
        s.sentTo = m.sent.sentTo;
        s.sentToDay = m.sent.sentToDay;
        s.sentBefore = m.sent.sentBefore;
        s.sentBeforeDay = m.sent.sentBeforeDay;
    }
    forEachOpponentRecord(game.world->sides, [](Formation* f) {
        f->aiState->beatenAt = 0xFFFF;
        f->aiState->beatenDay = 0;
    });
    for (const BeatenMemory& m : play.beaten) {
        m.formation->aiState->beatenAt = m.place;
        m.formation->aiState->beatenDay = m.day;
    }
    forEachOpponentRecord(game.world->sides, [](Formation* f) { f->aiState->stillSince = 0xFFFF; });
    for (const StillMemory& m : play.still) m.formation->aiState->stillSince = m.since;
}

} // namespace

std::vector<uint8_t> encodeWorldValues(const CampaignWar& game, bool withPlay) {
    std::vector<uint8_t> out;
    appendLe16(out, withPlay ? WorldValuesPlayVersion : WorldValuesVersion);
    appendTime(out, game.clock);
    appendLe32(out, uint32_t(game.points.csa));
    appendLe32(out, uint32_t(game.points.usa));
    out.push_back(game.opponent ? game.opponent->personality : 0);
    out.push_back(game.opponent ? game.opponent->forces.armyMask : 0);
    out.push_back(game.usaLowerBound);
    out.push_back(game.usaUpperBound);
    out.push_back(game.balance);
    if (withPlay) appendCampaignPlay(out, game);
    return out;
}

void decodeWorldValues(const std::vector<uint8_t>& chunk, CampaignWar& game) {
    ByteReader in(chunk);
    const uint16_t version = in.le16();
    checkComplete(in, ChunkDWLD);
    if (version > WorldValuesPlayVersion) damagedChunk(ChunkDWLD, "version");
    if (chunk.size() < WorldValuesBytes[version]) damagedChunk(ChunkDWLD, "too short");
    const GameTime now = takeTime(in);
    const int32_t csa = int32_t(in.le32());
    const int32_t usa = int32_t(in.le32());
    const uint8_t personality = in.u8();
    const uint8_t armyMask = in.u8();
    const uint8_t low = version >= 1 ? in.u8() : 0;
    const uint8_t high = version >= 1 ? in.u8() : 0;
    const uint8_t balance = version >= 2 ? in.u8() : 0;
    CampaignPlay play;
    if (version >= WorldValuesPlayVersion) play = takeCampaignPlay(in, game);
    if (now.timeOfDay >= CentisecondsPerDay) damagedChunk(ChunkDWLD, "time of day");
    if (personality >= Personalities) damagedChunk(ChunkDWLD, "personality");
    game.clock.day = now.day;
    game.clock.timeOfDay = now.timeOfDay;
    game.points.csa = version >= 1 ? csa : 0;
    game.points.usa = version >= 1 ? usa : 0;
    game.usaLowerBound = low;
    game.usaUpperBound = high;
    game.balance = balance;
    if (version >= WorldValuesPlayVersion) applyCampaignPlay(play, game);
    if (game.opponent) {
        game.opponent->personality = personality;
        game.opponent->forces.armyMask = armyMask;
    }
}

// --- DFAC and DSTA -------------------------------------------------------------------------

std::vector<uint8_t> encodeFacilities(const CampaignWorld& world, bool withSlots) {
    std::vector<uint8_t> out;
    appendLe16(out, world.places.count());
    appendLe16(out, withSlots ? FacilitiesSlotsVersion : 0);
    for (const auto& p : world.places) {
        if (!p) {
            out.insert(out.end(), 21, 0);
            continue;
        }
        appendLe16(out, p->typeFlags);
        out.push_back(p->owner());
        out.push_back(p->fortification());
        out.push_back(p->reserve);
        for (int bit = 5; bit < 8; ++bit) out.push_back((p->ownerByte >> bit) & 1);
        for (uint8_t b : {p->railStation, p->trainsAvailable, p->landing, p->landingExtra, p->productionBonus})
            out.push_back(b);
        const StoresVector* stores = const_cast<Facility&>(*p).stores();
        for (int k = 0; k < 4; ++k) appendLe16(out, stores ? stores->amount[k] : 0);
    }
    // The slots as the game set them: the loader's rule (highest echelon, first in the tree)
    // would name another formation when two share a place.
    if (withSlots)
        for (const auto& p : world.places) {
            appendUnit(out, world.sides, p ? p->garrison : nullptr);
            appendUnit(out, world.sides, p ? p->besieger : nullptr);
        }
    return out;
}

void decodeFacilities(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    const uint16_t count = in.le16();
    const uint16_t version = in.le16();
    if (version > FacilitiesSlotsVersion) damagedChunk(ChunkDFAC, "version");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* b = in.view(21);
        if (!b) damagedChunk(ChunkDFAC, "too short");
        checkIndex(i, world.places.count());
        Facility* p = world.places.at(int32_t(i));
        if (!p) continue;
        ByteReader r(b, 21);
        const uint16_t type = r.le16();
        const uint8_t owner = r.u8();
        const uint8_t fort = r.u8();
        if (bool(type & PlaceCity) != (p->asCity() != nullptr)) damagedChunk(ChunkDFAC, "city flag");
        if (owner > OwnerSideMask) damagedChunk(ChunkDFAC, "owner");
        if (fort > MaxFortification) damagedChunk(ChunkDFAC, "fortification");
        p->typeFlags = type;
        uint8_t ownerByte = uint8_t(owner | fort << FortificationShift);
        p->reserve = r.u8();
        for (int bit = 5; bit < 8; ++bit)
            if (r.u8()) ownerByte |= uint8_t(1 << bit);
        p->ownerByte = ownerByte;
        p->railStation = r.u8();
        p->trainsAvailable = r.u8();
        p->landing = r.u8();
        p->landingExtra = r.u8();
        p->productionBonus = r.u8();
        uint16_t amounts[4];
        for (uint16_t& a : amounts) a = r.le16();
        if (StoresVector* stores = p->stores()) {
            stores->set(amounts[0], amounts[1], amounts[2], amounts[3]);
            stores->mergeKinds();
        }
    }
    if (version < FacilitiesSlotsVersion) return;
    // After the order of battle: these slots replace the ones its reader linked.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* b = in.view(8);
        if (!b) damagedChunk(ChunkDFAC, "too short");
        Facility* p = world.places.at(int32_t(i));
        if (!p) continue;
        ByteReader r(b, 8);
        p->garrison = slotFormation(world, *p, r.le32(), AttachedGarrison);
        p->besieger = slotFormation(world, *p, r.le32(), AttachedBesieging);
    }
}

std::vector<uint8_t> encodeStateNumbers(const CampaignWorld& world) {
    std::vector<uint8_t> out;
    appendLe16(out, world.states.count());
    appendLe16(out, 0);
    for (const auto& s : world.states) out.push_back(s ? s->nextRegimentNumber : 0);
    return out;
}

void decodeStateNumbers(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    const uint16_t count = in.le16();
    in.skip(2);
    checkComplete(in, ChunkDSTA);
    if (in.remaining() < count) damagedChunk(ChunkDSTA, "too short");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t next = in.u8();
        checkIndex(i, world.states.count());
        if (UsState* s = world.states.at(int32_t(i))) s->nextRegimentNumber = next;
    }
}

// --- DWAT -------------------------------------------------------------------------------------

std::vector<uint8_t> encodeWater(const CampaignWorld& world) {
    const WaterNetwork& water = world.waterNetwork;
    uint32_t fleets = 0;
    for (const auto& n : water.nodes) fleets += uint32_t(n->fleets.size());
    if (fleets > 0xFFFF || water.transports.size() > 0xFFFF) throw Error::format("Too many fleets to save");
    std::vector<uint8_t> out;
    appendLe16(out, WaterChunkVersion);
    appendLe16(out, water.nodeCount());
    appendLe16(out, fleets);
    appendLe16(out, uint32_t(water.transports.size()));
    appendTime(out, water.lastStep);
    uint32_t first = 0;
    for (const auto& n : water.nodes) {
        if (n->fleets.size() > 255) throw Error::format("Too many fleets to save");
        out.insert(out.end(), n->ships.ships, n->ships.ships + ShipClassCount);
        out.push_back(uint8_t(n->fleets.size()));
        appendLe16(out, first);
        out.push_back(n->owner);
        first += uint32_t(n->fleets.size());
    }
    for (const auto& n : water.nodes)
        for (const auto& f : n->fleets) {
            out.insert(out.end(), f->ships.ships, f->ships.ships + ShipClassCount);
            appendLe16(out, f->from);
            appendLe16(out, f->to);
            appendLe16(out, f->hop);
            appendLe32(out, f->due.day);
            appendLe32(out, f->due.timeOfDay);
            out.push_back(f->side);
        }
    for (const auto& t : water.transports) {
        appendLe16(out, t->atNode);
        appendLe16(out, t->nextNode);
        appendLe16(out, t->destination);
        appendTime(out, t->due);
        out.push_back(t->side);
        appendUnit(out, world.sides, t->unit);
        out.push_back(t->landing);
    }
    return out;
}

void decodeWater(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    WaterNetwork& water = world.waterNetwork;
    const uint32_t nodes = water.nodeCount();
    ByteReader in(chunk);
    const uint16_t version = in.le16();
    const uint16_t nodeRecords = in.le16();
    const uint16_t fleetRecords = in.le16();
    const uint16_t transportRecords = version >= 1 ? in.le16() : 0;
    const GameTime lastStep = version >= 2 ? takeTime(in) : water.lastStep;
    checkComplete(in, ChunkDWAT);
    if (version > WaterChunkVersion) damagedChunk(ChunkDWAT, "version");

    struct Run {
        uint32_t first, count;
    };
    std::vector<Run> runs;
    uint32_t total = 0;
    for (uint32_t i = 0; i < nodeRecords; ++i) {
        const uint8_t* b = in.view(8);
        if (!b) damagedChunk(ChunkDWAT, "too short");
        checkIndex(i, nodes);
        WaterNode& node = water.nodeAt(int32_t(i));
        for (int k = 0; k < ShipClassCount; ++k) node.ships.ships[k] = b[k];
        node.owner = b[7];
        const Run run{bytes::le16(b + 5), b[4]};
        if (run.count > 0 && run.first != total) damagedChunk(ChunkDWAT, "fleet index");
        total += run.count;
        runs.push_back(run);
    }
    if (total != fleetRecords) damagedChunk(ChunkDWAT, "fleet count");
    size_t node = 0;
    for (uint32_t j = 0; j < fleetRecords; ++j) {
        ByteReader r(in.view(19), 19);
        if (!in.ok()) damagedChunk(ChunkDWAT, "too short");
        auto fleet = std::make_unique<Fleet>();
        r.read(fleet->ships.ships, ShipClassCount);
        fleet->from = r.le16();
        fleet->to = r.le16();
        fleet->hop = r.le16();
        fleet->due.day = uint16_t(r.le32());
        fleet->due.timeOfDay = r.le32();
        fleet->side = r.u8();
        for (uint16_t n : {fleet->from, fleet->to, fleet->hop}) checkOptional(n, nodes);
        checkSide(fleet->side, ChunkDWAT);
        while (node < runs.size() && j >= runs[node].first + runs[node].count) ++node;
        checkIndex(uint32_t(node), nodes);
        auto& chain = water.nodeAt(int32_t(node)).fleets;
        // The older versions pushed each fleet on the front, turning a node's fleets round.
        if (version >= 2) chain.push_back(std::move(fleet));
        else chain.insert(chain.begin(), std::move(fleet));
    }
    if (version < 2) {
        // Their transports held 16-bit references, too narrow for brigades and regiments:
        // they are passed over and the network keeps the transports it has.
        in.skip(size_t(transportRecords) * 16);
        checkComplete(in, ChunkDWAT);
        return;
    }
    std::vector<std::unique_ptr<WaterTransport>> transports;
    for (uint32_t j = 0; j < transportRecords; ++j) {
        auto t = std::make_unique<WaterTransport>();
        t->atNode = in.le16();
        t->nextNode = in.le16();
        t->destination = in.le16();
        t->due = takeTime(in);
        t->side = in.u8();
        t->unit = takeUnitRef(in, world.sides, true);
        t->landing = in.u8();
        checkComplete(in, ChunkDWAT);
        for (uint16_t n : {t->atNode, t->nextNode}) checkOptional(n, nodes);
        // The journey's end is a place, where the unit lands.
        checkIndex(t->destination, world.places.count());
        checkSide(t->side, ChunkDWAT);
        if (t->unit) transports.push_back(std::move(t));
    }
    water.transports = std::move(transports);
    water.lastStep = lastStep;
}

// --- DRAL -------------------------------------------------------------------------------------

std::vector<uint8_t> encodeRail(const CampaignWorld& world) {
    const RailNetwork& rail = world.railNetwork;
    if (rail.trains.size() > 0xFFFF || rail.requests.size() > 0xFFFF) throw Error::format("Too many trains to save");
    std::vector<uint8_t> out;
    appendLe16(out, RailChunkVersion);
    appendLe16(out, uint32_t(rail.trains.size()));
    appendLe16(out, uint32_t(rail.requests.size()));
    appendTime(out, rail.lastStep);
    for (const auto& t : rail.trains) {
        appendLe16(out, t->home);
        appendLe16(out, t->from);
        appendLe16(out, t->to);
        appendLe32(out, uint32_t(t->room));
        out.push_back(t->side);
        out.push_back(t->moving);
        appendTime(out, t->due);
        appendLe16(out, uint32_t(t->units.size()));
        for (const Formation* f : t->units) appendUnit(out, world.sides, f);
    }
    for (const auto& q : rail.requests) {
        appendLe16(out, q->from);
        appendLe16(out, q->hop);
        out.push_back(q->side);
        appendLe16(out, uint32_t(q->units.size()));
        for (const Formation* f : q->units) appendUnit(out, world.sides, f);
    }
    return out;
}

namespace {

// The formations of a train or request: the count, then the references; one that names no
// formation is dropped.
void takeUnits(ByteReader& in, const SideList& sides, bool wide, std::vector<Formation*>& units) {
    const uint16_t n = in.le16();
    for (uint32_t i = 0; i < n && in.ok(); ++i)
        if (Formation* f = takeUnitRef(in, sides, wide)) units.push_back(f);
    checkComplete(in, ChunkDRAL);
}

} // namespace

void decodeRail(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    RailNetwork& rail = world.railNetwork;
    const uint32_t places = world.places.count();
    ByteReader in(chunk);
    const uint16_t version = in.le16();
    const uint16_t trains = in.le16();
    const uint16_t requests = in.le16();
    const GameTime lastStep = takeTime(in);
    checkComplete(in, ChunkDRAL);
    if (version > RailChunkVersion) damagedChunk(ChunkDRAL, "version");
    const bool wide = version >= 1;
    rail.lastStep = lastStep;
    for (uint32_t i = 0; i < trains; ++i) {
        auto t = std::make_unique<Train>();
        t->home = in.le16();
        t->from = in.le16();
        t->to = in.le16();
        t->room = int32_t(in.le32());
        t->side = in.u8();
        t->moving = in.u8();
        t->due = takeTime(in);
        checkComplete(in, ChunkDRAL);
        for (uint16_t p : {t->home, t->from, t->to}) checkIndex(p, places);
        checkSide(t->side, ChunkDRAL);
        takeUnits(in, world.sides, wide, t->units);
        rail.trains.push_back(std::move(t));
    }
    for (uint32_t i = 0; i < requests; ++i) {
        auto q = std::make_unique<RailRequest>();
        q->from = in.le16();
        q->hop = in.le16();
        q->side = in.u8();
        checkComplete(in, ChunkDRAL);
        for (uint16_t p : {q->from, q->hop}) checkIndex(p, places);
        checkSide(q->side, ChunkDRAL);
        takeUnits(in, world.sides, wide, q->units);
        rail.requests.push_back(std::move(q));
    }
}

// --- MOBL -------------------------------------------------------------------------------------

std::vector<uint8_t> encodeBuildQueue(const CampaignWorld& world) {
    std::vector<uint8_t> out;
    appendLe16(out, 0);
    appendLe16(out, uint32_t(world.buildQueue.count()));
    for (const BuildOrder* o = world.buildQueue.first(); o; o = o->next.get()) {
        for (uint8_t b : {o->kind, o->daysLeft, o->amount}) out.push_back(b);
        appendLe16(out, world.places.indexOf(o->place));
    }
    return out;
}

void decodeBuildQueue(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    in.skip(2);
    const uint16_t count = in.le16();
    for (uint32_t i = 0; i < count; ++i) {
        auto o = std::make_unique<BuildOrder>();
        o->kind = in.u8();
        o->daysLeft = in.u8();
        o->amount = in.u8();
        const uint16_t city = in.le16();
        checkComplete(in, ChunkMOBL);
        if (o->kind >= BuildKindCount) damagedChunk(ChunkMOBL, "kind");
        o->place = world.places.at(city);
        if (!o->place) damagedChunk(ChunkMOBL, "place");
        world.buildQueue.append(std::move(o));
    }
}

// --- the fixed chunks -----------------------------------------------------------------------

void decodeStates(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    const uint16_t count = in.le16();
    in.skip(2);
    world.freeStates();
    for (uint32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<UsState>();
        s->position = takePointInReach(in, ChunkSSTA, "position");
        s->recordByte = in.u8();
        s->nextRegimentNumber = in.u8();
        s->name = takeString(in);
        s->shortName = takeString(in);
        checkComplete(in, ChunkSSTA);
        world.states.append(std::move(s));
    }
}

void decodeStateLabels(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    if (in.le16() != 0) damagedChunk(ChunkSLBL, "version");
    const uint16_t count = in.le16();
    checkComplete(in, ChunkSLBL);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t index = in.le16();
        const MapPoint full = takePoint(in), whole = takePoint(in);
        checkComplete(in, ChunkSLBL);
        UsState* state = world.states.at(index);
        if (!state) damagedChunk(ChunkSLBL, "state");
        for (const MapPoint& at : {full, whole})
            if (at.x < 0 || at.y < 0 || at.x >= MapWidth || at.y >= MapHeight) damagedChunk(ChunkSLBL, "label point");
        state->hasLabelPoints = true;
        state->labelPoint = full;
        state->wholeMapLabelPoint = whole;
    }
}

void decodePlaces(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    const uint16_t count = in.le16();
    in.skip(2);
    world.freePlaces();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* b = in.view(37);
        std::string name = takeString(in);
        checkComplete(in, ChunkSFAC);
        ByteReader r(b, 37);
        const MapPoint at = takePointInReach(r, ChunkSFAC, "position");
        const uint16_t supplier = r.le16();
        const uint16_t type = r.le16();
        std::unique_ptr<Facility> p;
        City* city = nullptr;
        if (type & PlaceCity) {
            auto c = std::make_unique<City>();
            city = c.get();
            p = std::move(c);
        } else {
            p = std::make_unique<Facility>();
        }
        p->position = at;
        p->supplierId = supplier;
        p->typeFlags = type;
        p->stateId = r.u8();
        const uint8_t owner = r.u8() & OwnerSideMask;
        const uint8_t fort = r.u8() & 7;
        p->ownerByte = uint8_t((p->ownerByte & OwnerScratchMask) | owner | fort << FortificationShift);
        p->reserve = r.u8();
        p->railStation = r.u8();
        p->trainsAvailable = r.u8();
        p->railLinkCount = r.u8();
        p->firstRailLink = r.le16();
        p->landing = r.u8();
        p->landingExtra = r.u8();
        p->productionBonus = r.u8();
        p->waterNode = r.le16();
        p->objectiveValue = r.u8();
        uint16_t amounts[4];
        for (uint16_t& a : amounts) a = r.le16();
        const uint8_t low = r.u8() & 0x03;
        const uint8_t high = r.u8() & 0x3F;
        if (p->stateId != NoStateId) checkIndex(p->stateId, world.states.count());
        if (city) {
            city->cityStores.set(amounts[0], amounts[1], amounts[2], amounts[3]);
            city->cityStores.mergeKinds();
            city->production = uint8_t(low | high << 2);
        }
        p->placeName = std::move(name);
        if (p->placeName.empty()) {
            p->objectiveValue = 0;
            p->setOwner(0);
        }
        world.places.append(std::move(p));
    }
}

void decodeRailLinks(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    ByteReader in(chunk);
    const uint16_t count = in.le16();
    in.skip(2);
    checkComplete(in, ChunkRAIL);
    if (in.remaining() / 2 < count) damagedChunk(ChunkRAIL, "too short");
    world.railLinks.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t id = in.le16();
        checkIndex(id, world.places.count());
        world.railLinks.push_back(id);
    }
}

void decodeWaterStatics(const std::vector<uint8_t>& chunk, CampaignWorld& world) {
    WaterNetwork& water = world.waterNetwork;
    ByteReader in(chunk);
    in.skip(2);
    const uint16_t ports = in.le16();
    const uint16_t links = in.le16();
    const uint16_t nodes = in.le16();
    checkComplete(in, ChunkSWAT);
    if (in.remaining() < (size_t(ports) + links) * 2 + size_t(nodes) * 20) damagedChunk(ChunkSWAT, "too short");
    water.nodes.clear();
    water.ports.clear();
    water.links.clear();
    for (uint32_t i = 0; i < ports; ++i) {
        water.ports.push_back(in.le16());
        checkIndex(water.ports.back(), world.places.count());
    }
    for (uint32_t i = 0; i < links; ++i) {
        water.links.push_back(in.le16());
        checkIndex(water.links.back(), nodes);
    }
    for (uint32_t i = 0; i < nodes; ++i) {
        auto n = std::make_unique<WaterNode>();
        n->position = takePointInReach(in, ChunkSWAT, "position");
        in.read(n->ships.ships, ShipClassCount);
        n->owner = in.u8();
        n->waterType = in.u8();
        n->linkCount = in.u8();
        n->firstLink = in.le16();
        n->portCount = in.u8();
        n->firstPort = in.le16();
        checkRun(n->firstLink, n->linkCount, water.links.size(), ChunkSWAT);
        checkRun(n->firstPort, n->portCount, water.ports.size(), ChunkSWAT);
        water.nodes.push_back(std::move(n));
    }
}

void checkFixedLinks(const CampaignWorld& world) {
    for (const auto& p : world.places) {
        if (!p) continue;
        checkOptional(p->waterNode, world.waterNetwork.nodeCount());
        checkRun(p->firstRailLink, p->railLinkCount, world.railLinks.size(), ChunkSFAC);
        if (p->supplierId != NoPlaceId) checkIndex(p->supplierId, world.places.count());
    }
}

// --- groups ---------------------------------------------------------------------------------

void writeChangingChunks(ChunkWriter& writer, const CampaignWar& game, bool withSlots) {
    const CampaignWorld& world = *game.world;
    writeWholeChunk(writer, ChunkDWLD, encodeWorldValues(game, withSlots));
    writeWholeChunk(writer, ChunkDFAC, encodeFacilities(world, withSlots));
    writeWholeChunk(writer, ChunkDSTA, encodeStateNumbers(world));
    writeWholeChunk(writer, ChunkDWAT, encodeWater(world));
    writeWholeChunk(writer, ChunkDRAL, encodeRail(world));
    writeWholeChunk(writer, ChunkMOBL, encodeBuildQueue(world));
    if (!writer.isGood()) outputFailed();
}

void writeCampaignWorldChunks(ChunkWriter& writer, const CampaignWar& game) {
    writeChangingChunks(writer, game, true);
    writeOrderOfBattle(writer, game.world->sides, game.world.get());
}

void writeScenarioWorldChunks(ChunkWriter& writer, const CampaignWorld& world) {
    writeOrderOfBattle(writer, world.sides, &world);
    writeWholeChunk(writer, ChunkDFAC, encodeFacilities(world));
    writeWholeChunk(writer, ChunkDSTA, encodeStateNumbers(world));
    writeWholeChunk(writer, ChunkDWAT, encodeWater(world));
    writeWholeChunk(writer, ChunkMOBL, encodeBuildQueue(world));
    if (!writer.isGood()) outputFailed();
}

void readCampaignWorldChunks(ChunkReader& reader, CampaignWar& game) {
    CampaignWorld& world = *game.world;
    const bool dynamic = reader.flags() >= 1;
    if (dynamic) decodeWorldValues(readWholeChunk(reader, ChunkDWLD), game);
    decodeFacilities(readWholeChunk(reader, ChunkDFAC), world);
    decodeStateNumbers(readWholeChunk(reader, ChunkDSTA), world);
    decodeWater(readWholeChunk(reader, ChunkDWAT), world);
    if (dynamic) decodeRail(readWholeChunk(reader, ChunkDRAL), world);
    decodeBuildQueue(readWholeChunk(reader, ChunkMOBL), world);
    if (!reader.isGood()) outputFailed();
}

void readScenarioFixedChunks(ChunkReader& reader, CampaignWorld& world) {
    decodeStates(readWholeChunk(reader, ChunkSSTA), world);
    decodePlaces(readWholeChunk(reader, ChunkSFAC), world);
    decodeRailLinks(readWholeChunk(reader, ChunkRAIL), world);
    decodeWaterStatics(readWholeChunk(reader, ChunkSWAT), world);
    checkFixedLinks(world);
    if (hasChunk(reader, ChunkSLBL)) decodeStateLabels(readWholeChunk(reader, ChunkSLBL), world);
}
