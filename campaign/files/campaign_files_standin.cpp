// Stand-in for the campaign's game files (see campaign_files.h).
#include <vector>

#include "campaign/files/campaign_files.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "framework/files/chunk_file.h"

ScenarioBuilder scenarioStandIn = nullptr;

namespace {

constexpr uint32_t StandInChunk = fourCC('T', 'C', 'S', 'I');
// The record is never larger than this: 65535 places of 22 bytes and the rest.
constexpr uint32_t MaxRecord = 4u << 20;

void fitStores(CampaignWorld& world) {
    for (const auto& place : world.places)
        if (place)
            if (StoresVector* stores = place->stores()) stores->mergeKinds();
}

void buildScenario(CampaignWorld& world, bool whole) {
    if (scenarioStandIn) scenarioStandIn(world, whole);
    fitStores(world);
}

std::vector<uint8_t> encode(const CampaignGame& game) {
    using namespace bytes;
    const CampaignWorld& w = *game.world;
    std::vector<uint8_t> out;
    appendLe16(out, game.clock.day);
    appendLe32(out, game.clock.timeOfDay);
    appendLe32(out, uint32_t(game.points.usa));
    appendLe32(out, uint32_t(game.points.csa));
    out.push_back(game.usaLowerBound);
    out.push_back(game.usaUpperBound);
    appendLe16(out, w.places.count());
    for (const auto& p : w.places) {
        out.push_back(p ? 1 : 0);
        if (!p) continue;
        out.push_back(p->ownerByte);
        appendLe16(out, p->typeFlags);
        for (uint8_t b : {p->reserve, p->railStation, p->trainsAvailable, p->productionBonus, p->landing,
                          p->landingExtra})
            out.push_back(b);
        appendLe16(out, p->waterNode);
        if (const StoresVector* s = p->stores())
            for (uint16_t a : s->amount) appendLe16(out, a);
    }
    appendLe16(out, w.states.count());
    for (const auto& s : w.states) out.push_back(s ? s->nextRegimentNumber : 0);
    appendLe16(out, uint32_t(w.buildQueue.count()));
    for (const BuildOrder* o = w.buildQueue.first(); o; o = o->next.get()) {
        for (uint8_t b : {o->kind, o->daysLeft, o->amount}) out.push_back(b);
        appendLe16(out, w.places.indexOf(o->place));
    }
    appendLe16(out, w.waterNetwork.nodeCount());
    for (const auto& n : w.waterNetwork.nodes) {
        for (uint8_t s : n->ships.ships) out.push_back(s);
        out.push_back(n->owner);
    }
    return out;
}

[[noreturn]] void doesNotFit(const char* path) {
    throw Error::format("The work file %.200s does not fit the campaign", path);
}

void decode(const char* path, const std::vector<uint8_t>& record, CampaignGame& game) {
    bytes::ByteReader in(record);
    CampaignWorld& w = *game.world;
    game.clock.day = in.le16();
    game.clock.timeOfDay = in.le32();
    if (game.clock.timeOfDay >= CentisecondsPerDay) doesNotFit(path);
    game.points.usa = int32_t(in.le32());
    game.points.csa = int32_t(in.le32());
    game.usaLowerBound = in.u8();
    game.usaUpperBound = in.u8();
    if (in.le16() != w.places.count()) doesNotFit(path);
    for (const auto& p : w.places) {
        if ((in.u8() != 0) != (p != nullptr)) doesNotFit(path);
        if (!p) continue;
        p->ownerByte = in.u8();
        p->typeFlags = in.le16();
        for (uint8_t* b : {&p->reserve, &p->railStation, &p->trainsAvailable, &p->productionBonus, &p->landing,
                           &p->landingExtra})
            *b = in.u8();
        p->waterNode = in.le16();
        if (StoresVector* s = p->stores())
            for (uint16_t& a : s->amount) a = in.le16();
    }
    if (in.le16() != w.states.count()) doesNotFit(path);
    for (const auto& s : w.states) {
        const uint8_t next = in.u8();
        if (s) s->nextRegimentNumber = next;
    }
    const uint16_t orders = in.le16();
    w.buildQueue.clear();
    for (uint32_t i = 0; i < orders && in.ok(); ++i) {
        auto o = std::make_unique<BuildOrder>();
        o->kind = in.u8();
        o->daysLeft = in.u8();
        o->amount = in.u8();
        o->place = w.places.find(in.le16());
        if (!o->place) doesNotFit(path);
        w.buildQueue.append(std::move(o));
    }
    if (in.le16() != w.waterNetwork.nodeCount()) doesNotFit(path);
    for (const auto& n : w.waterNetwork.nodes) {
        for (uint8_t& s : n->ships.ships) s = in.u8();
        n->owner = in.u8();
    }
    if (!in.ok() || in.remaining() != 0) doesNotFit(path);
}

} // namespace

void readNewCampaign(const char*, CampaignGame& game) {
    buildScenario(*game.world, true);
    game.world->linkPortsToWaterNodes();
}

void readCampaignScenarioStatics(const char*, CampaignWorld& world) { buildScenario(world, false); }

void writeTemporaryCampaign(const char* path, const CampaignGame& game) {
    const std::vector<uint8_t> record = encode(game);
    ChunkWriter writer(path, TemporaryCampaignFile, "Temporary Campaign", 0, 1);
    writer.beginChunk(StandInChunk);
    writer.write(record.data(), uint32_t(record.size()));
    writer.endChunk();
    writer.close();
}

void readTemporaryCampaign(const char* path, CampaignGame& game) {
    game.points = VictoryPoints();
    game.usaLowerBound = game.usaUpperBound = game.balance = 0;
    ChunkReader reader(path, TemporaryCampaignFile);
    uint32_t length = 0;
    bool found = false;
    for (int i = 0; i < reader.directoryCount(); ++i)
        if (reader.directoryEntry(i).id == StandInChunk) {
            length = reader.directoryEntry(i).length;
            found = true;
        }
    if (!found || length > MaxRecord) doesNotFit(path);
    reader.findChunk(StandInChunk);
    std::vector<uint8_t> record(length);
    reader.read(record.data(), length);
    decode(path, record, game);
}
