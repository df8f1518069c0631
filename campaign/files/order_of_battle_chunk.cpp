#include "campaign/files/order_of_battle_chunk.h"

#include <memory>

#include "campaign/army/side_list.h"
#include "campaign/files/chunk_records.h"
#include "campaign/world/campaign_world.h"
#include "framework/core/error.h"

namespace {

constexpr int IndexEntryBytes = 10;
constexpr int CommonRecordBytes = 59;
constexpr uint16_t NoCity = 0xFFFF;
constexpr uint32_t MaxNodes = 0xFFFF;

// Byte 58 of the common record.
constexpr uint8_t TrailCommander = 0x01;
constexpr uint8_t TrailAiState = 0x02;
constexpr uint8_t TrailBattleUnit = 0x04;
constexpr uint8_t TrailName = 0x08;

constexpr uint8_t BrigadeStateMasks[3] = {0x03, 0x0C, 0x70};
constexpr uint8_t BrigadeStateShifts[3] = {0, 2, 4};

struct IndexEntry {
    uint16_t nextSibling = 0;
    uint16_t firstChild = 0;
    uint32_t position = 0;
    uint16_t length = 0;
};

// --- writing ------------------------------------------------------------------------------

class NodeWriter {
public:
    NodeWriter(const CampaignWorld* world, uint32_t base, WorldlessPlaces places)
        : world_(world), base_(base), keepIds_(places == WorldlessPlaces::KeptAsIds) {}

    std::vector<uint8_t> write(const SideList& sides) {
        const uint32_t n = countNodes(sides.first);
        if (n > MaxNodes) throw Error::format("Too many formations to save (%u)", unsigned(n));
        index_.assign(n, IndexEntry());
        bytes::appendLe16(out_, OrderOfBattleVersion);
        bytes::appendLe16(out_, n);
        const size_t table = out_.size();
        out_.resize(table + size_t(n) * IndexEntryBytes);
        writeChain(sides.first);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* e = out_.data() + table + size_t(i) * IndexEntryBytes;
            bytes::putLe16(e, index_[i].nextSibling);
            bytes::putLe16(e + 2, index_[i].firstChild);
            bytes::putLe32(e + 4, index_[i].position);
            bytes::putLe16(e + 8, index_[i].length);
        }
        return std::move(out_);
    }

private:
    static uint32_t countNodes(const Formation* f) {
        uint32_t n = 0;
        for (; f; f = f->nextSibling) n += 1 + countNodes(f->firstChild);
        return n;
    }

    uint16_t cityId(const Facility* place, uint16_t saved, bool linksSaved) const {
        if (!world_) return keepIds_ && linksSaved ? saved : NoCity;
        if (linksSaved) return saved;
        return world_->places.indexOf(place);
    }

    void writeChain(const Formation* f) {
        for (; f; f = f->nextSibling) {
            const uint32_t k = next_++;
            const size_t start = out_.size();
            index_[k].position = base_ + uint32_t(start);
            writeNode(f);
            index_[k].length = uint16_t(out_.size() - start);
            if (f->firstChild) {
                index_[k].firstChild = uint16_t(next_);
                writeChain(f->firstChild);
            }
            if (f->nextSibling) index_[k].nextSibling = uint16_t(next_);
        }
    }

    void writeNode(const Formation* f) {
        if (f->level == LevelSide) return writeSideRoot(static_cast<const SideRoot&>(*f));
        if (f->level == LevelRegiment) {
            writeRegiment(static_cast<const Regiment&>(*f), true);
            return writeTrailing(f, false);
        }
        writeCommon(f, true);
        if (f->level == LevelArmy) appendString(out_, static_cast<const Army*>(f)->givenName);
        if (f->level == LevelBrigade) {
            const uint8_t state = static_cast<const Brigade*>(f)->state;
            for (int i = 0; i < 3; ++i) out_.push_back(uint8_t((state & BrigadeStateMasks[i]) >> BrigadeStateShifts[i]));
        }
        writeTrailing(f, true);
    }

    void writeSideRoot(const SideRoot& root) {
        const int units = root.unassignedUnitCount();
        if (root.unassignedGenerals.size() > size_t(MaxUnassigned) || units > MaxUnassigned)
            throw Error::format("Too many unassigned generals or regiments to save");
        out_.push_back(root.sideNumber);
        out_.push_back(uint8_t(root.unassignedGenerals.size()));
        out_.push_back(uint8_t(units));
        for (const Formation* u = root.firstUnassigned; u; u = u->nextSibling)
            if (const Regiment* r = asRegiment(u)) writeRegiment(*r, false);
        for (const auto& g : root.unassignedGenerals) writeGeneral(*g);
    }

    // Unassigned regiments carry no trailing records, so their bits say none follow.
    void writeRegiment(const Regiment& r, bool withTrailing) {
        writeCommon(&r, withTrailing);
        out_.push_back(r.arm());
        out_.push_back(r.kind());
        bytes::appendLe32(out_, r.menPresent);
        bytes::appendLe32(out_, r.menAbsent);
        bytes::appendLe32(out_, r.menKilled);
        for (uint8_t b : {r.fatigue, r.morale, r.supply, r.quality}) out_.push_back(b);
        appendString(out_, r.regimentName);
    }

    static void appendOrder(std::vector<uint8_t>& out, const OrderRecord& o) {
        out.push_back(uint8_t(o.type));
        out.push_back(o.transport);
        appendPoint(out, o.point);
        bytes::appendLe16(out, uint16_t(o.originPlace));
        bytes::appendLe16(out, uint16_t(o.destinationPlace));
    }

    void writeCommon(const Formation* f, bool withTrailing) {
        appendOrder(out_, f->currentOrder);
        appendOrder(out_, f->destinationOrder);
        appendPoint(out_, f->position);
        appendPoint(out_, f->waypoint);
        bytes::appendLe16(out_, uint16_t(f->heading));
        out_.push_back(f->movementState);
        for (int bit = 1; bit < 8; ++bit) out_.push_back((f->flags >> bit) & 1);
        out_.push_back(f->flags2 & FormationCityMark);
        out_.push_back(f->attachment);
        bytes::appendLe16(out_, cityId(f->place, f->savedPlace, f->flags & FormationSavedLinks));
        uint8_t trail = 0;
        if (f->level == LevelArmy || f->level == LevelRegiment) trail |= TrailName;
        if (withTrailing) {
            if (f->commander && f->level != LevelRegiment) trail |= TrailCommander;
            if (f->aiState) trail |= TrailAiState;
            if (f->battleUnit) trail |= TrailBattleUnit;
        }
        out_.push_back(trail);
    }

    void writeTrailing(const Formation* f, bool withCommander) {
        if (withCommander && f->commander) writeGeneral(*f->commander);
        if (const BattleUnit* u = f->battleUnit.get()) writeBattleUnit(*u);
        if (const AiUnitState* ai = f->aiState.get()) {
            for (int bit = 0; bit < 5; ++bit) out_.push_back((ai->flags >> bit) & 1);
            out_.push_back(ai->task);
            bytes::appendLe16(out_, cityId(ai->target, ai->savedTarget, f->flags & FormationSavedLinks));
        }
    }

    void writeGeneral(const General& g) {
        out_.push_back(g.rank());
        out_.push_back(uint8_t(g.side() | (g.unassignedToday() ? 4 : 0)));
        out_.insert(out_.end(), g.ratings, g.ratings + 4);
        appendString(out_, g.name);
    }

    void writeBattleUnit(const BattleUnit& u) {
        const BattleUnitRecord saved = u.record();
        appendPoint(out_, u.position);
        out_.push_back(uint8_t(u.order.type));
        appendPoint(out_, u.order.point);
        bytes::appendLe16(out_, saved.facing);
        bytes::appendLe16(out_, saved.heading);
        for (int bit = 0; bit < 6; ++bit) out_.push_back((u.flags >> bit) & 1);
        out_.push_back((u.flags >> 7) & 1);
        out_.push_back(saved.control & 1);
        out_.push_back((saved.control >> 1) & 3);
        out_.push_back((saved.control >> 3) & 1);
        out_.push_back(saved.shape);
        bytes::appendLe16(out_, saved.disengaged);
    }

    const CampaignWorld* world_;
    uint32_t base_;
    bool keepIds_;
    std::vector<uint8_t> out_;
    std::vector<IndexEntry> index_;
    uint32_t next_ = 0;
};

// --- reading ------------------------------------------------------------------------------

[[noreturn]] void damaged(const char* what) { damagedChunk(ChunkOBAT, what); }

class NodeReader {
public:
    NodeReader(const std::vector<uint8_t>& chunk, uint32_t base, SideList& sides, CampaignWorld* world,
               WorldlessPlaces places)
        : chunk_(chunk), base_(base), sides_(sides), world_(world), keepIds_(!world && places == WorldlessPlaces::KeptAsIds) {}

    void read() {
        bytes::ByteReader in(chunk_);
        version_ = in.le16();
        const uint16_t n = in.le16();
        checkComplete(in, ChunkOBAT);
        if (in.remaining() / IndexEntryBytes < n) damaged("node index");
        index_.resize(n);
        for (IndexEntry& e : index_) {
            e.nextSibling = in.le16();
            e.firstChild = in.le16();
            e.position = in.le32();
            e.length = in.le16();
        }
        visited_.assign(n, false);
        if (n > 0) readChain(0, LevelSide, nullptr);
        sides_.pruneEmptyFormations();
    }

private:
    // A link goes forward in the index and to a node not yet read, so no chain can loop and
    // no node is built twice.
    void checkLink(uint16_t from, uint16_t to) const {
        if (to <= from || to >= index_.size() || visited_[to]) damaged("node link");
    }

    void readChain(uint16_t k, int level, Formation* parent) {
        for (;;) {
            if (level > LevelRegiment) damaged("a regiment with children");
            visited_[k] = true;
            const IndexEntry& e = index_[k];
            if (e.position < base_ || e.position - base_ >= chunk_.size()) damaged("node position");
            bytes::ByteReader in(chunk_.data() + (e.position - base_), chunk_.size() - (e.position - base_));
            Formation* f = readNode(in, uint8_t(level), parent);
            if (e.firstChild) {
                checkLink(k, e.firstChild);
                readChain(e.firstChild, level + 1, f);
            }
            if (!e.nextSibling) return;
            checkLink(k, e.nextSibling);
            k = e.nextSibling;
        }
    }

    Formation* readNode(bytes::ByteReader& in, uint8_t level, Formation* parent) {
        if (level == LevelSide) return readSideRoot(in);
        std::unique_ptr<Formation> made = makeFormation(level);
        Formation* f = made.get();
        std::unique_ptr<General> commander;
        uint8_t trail;
        if (level == LevelRegiment) {
            trail = readRegiment(in, static_cast<Regiment&>(*f));
        } else {
            trail = readCommon(in, f);
            if (level == LevelArmy && (trail & TrailName)) static_cast<Army*>(f)->givenName = takeString(in);
            if (level == LevelBrigade) {
                uint8_t state = static_cast<Brigade*>(f)->state & uint8_t(~0x7F);
                for (int i = 0; i < 3; ++i)
                    state |= uint8_t((in.u8() << BrigadeStateShifts[i]) & BrigadeStateMasks[i]);
                static_cast<Brigade*>(f)->state = state;
            }
            if (trail & TrailCommander) commander = readGeneral(in);
        }
        // A battle unit takes its side from the formation's place in the tree and its
        // commander: both come first.
        parent->appendChild(made.release());
        if (commander) sides_.assignGeneral(std::move(commander), f);
        readTrailing(in, f, trail);
        checkComplete(in, ChunkOBAT);
        applyOrderFlags(f);
        return f;
    }

    Formation* readSideRoot(bytes::ByteReader& in) {
        auto root = std::make_unique<SideRoot>();
        root->sideNumber = in.u8();
        // One root a side: references and look-ups name a side's tree by its number.
        if ((root->sideNumber != 1 && root->sideNumber != 2) || sides_.find(root->sideNumber)) damaged("side");
        const uint8_t generals = in.u8();
        const uint8_t units = in.u8();
        checkComplete(in, ChunkOBAT);
        SideRoot* r = root.get();
        // The whole tree waits for its world, as the campaign left it.
        if (keepIds_) r->flags |= FormationSavedLinks;
        sides_.append(root.release());
        for (int i = 0; i < units; ++i) {
            auto regiment = std::make_unique<Regiment>();
            const uint8_t trail = readRegiment(in, *regiment);
            readTrailing(in, regiment.get(), trail);
            checkComplete(in, ChunkOBAT);
            r->addUnassignedUnit(regiment.release());
        }
        for (int i = 0; i < generals; ++i) {
            std::unique_ptr<General> g = readGeneral(in);
            checkComplete(in, ChunkOBAT);
            r->addUnassignedGeneral(std::move(g));
        }
        return r;
    }

    static std::unique_ptr<Formation> makeFormation(uint8_t level) {
        switch (level) {
        case LevelArmy: return std::make_unique<Army>();
        case LevelCorps: return std::make_unique<Corps>();
        case LevelDivision: return std::make_unique<Division>();
        case LevelBrigade: {
            auto b = std::make_unique<Brigade>();
            b->state &= uint8_t(~1);
            return b;
        }
        default: return std::make_unique<Regiment>();
        }
    }

    // With a world, the places must be its own and the point near the map: movement looks
    // the places up and measures to the point. A battle file has no world to check against.
    OrderRecord takeOrder(bytes::ByteReader& in) const {
        OrderRecord o;
        o.type = OrderType(in.u8());
        o.transport = in.u8();
        o.point = takePoint(in);
        o.originPlace = int16_t(in.le16());
        o.destinationPlace = int16_t(in.le16());
        if (o.transport > TransportWater) damaged("order transport");
        if (in.ok() && world_ && !world_->orderReadable(o)) damaged("order");
        return o;
    }

    Facility* placeOf(uint16_t id) const { return world_->places.at(id); }

    uint8_t readCommon(bytes::ByteReader& in, Formation* f) {
        f->currentOrder = takeOrder(in);
        f->destinationOrder = takeOrder(in);
        f->position = takePoint(in);
        f->waypoint = takePoint(in);
        f->heading = int16_t(in.le16());
        f->movementState = in.u8();
        uint8_t flags = f->flags & FormationSavedLinks;
        for (int bit = 1; bit < 8; ++bit)
            if (in.u8()) flags |= uint8_t(1 << bit);
        f->flags = flags;
        f->flags2 = uint8_t((f->flags2 & ~FormationCityMark) | (in.u8() ? FormationCityMark : 0));
        f->attachment = in.u8();
        const uint16_t city = in.le16();
        const uint8_t trail = in.u8();
        checkComplete(in, ChunkOBAT);
        if (f->movementState > MovementInTransit) damaged("movement state");
        if (f->attachment > AttachedHalted) damaged("attachment");
        if (keepIds_) {
            // The world is in the work file: the id waits there to be relinked.
            f->flags |= FormationSavedLinks;
            f->savedPlace = city;
            if (city == NoCity) f->attachment = AttachedNone;
            return trail;
        }
        if (!world_ || city == NoCity) {
            f->attachment = AttachedNone;
            return trail;
        }
        if (f->flags & FormationSavedLinks) {
            checkIndex(city, world_->places.count());
            f->savedPlace = city;
            return trail;
        }
        Facility* place = placeOf(city);
        f->place = place;
        if (place && f->level != LevelRegiment && (!place->garrison || place->garrison->level > f->level)) {
            if (f->attachment == AttachedGarrison) place->garrison = f;
            if (f->attachment == AttachedBesieging) place->besieger = f;
        }
        return trail;
    }

    uint8_t readRegiment(bytes::ByteReader& in, Regiment& r) {
        const uint8_t trail = readCommon(in, &r);
        const uint8_t arm = in.u8();
        const uint8_t kind = in.u8();
        const uint32_t counts[3] = {in.le32(), in.le32(), in.le32()};
        r.fatigue = in.u8();
        r.morale = in.u8();
        r.supply = in.u8();
        r.quality = in.u8();
        checkComplete(in, ChunkOBAT);
        if (arm >= ArmCount) damaged("arm");
        if (kind >= ClassesPerArm) damaged("class");
        for (uint32_t c : counts)
            if (c > 0xFFFF) damaged("men");
        r.type = regimentType(arm, kind);
        r.menPresent = uint16_t(counts[0]);
        r.menAbsent = uint16_t(counts[1]);
        r.menKilled = uint16_t(counts[2]);
        if (trail & TrailName) r.regimentName = takeString(in);
        return trail;
    }

    static std::unique_ptr<General> readGeneral(bytes::ByteReader& in) {
        auto g = std::make_unique<General>();
        const uint8_t rank = in.u8();
        const uint8_t bits = in.u8();
        if (rank > GeneralRankMask) damaged("rank");
        g->setRank(rank);
        g->setSide(bits & 3);
        if (bits & 4) g->flags |= GeneralUnassignedToday;
        in.read(g->ratings, 4);
        g->name = takeString(in);
        return g;
    }

    void readTrailing(bytes::ByteReader& in, Formation* f, uint8_t trail) {
        if ((trail & TrailBattleUnit) && version_ >= 1) readBattleUnit(in, f);
        if ((trail & TrailAiState) && version_ >= 2) readAiState(in, f);
    }

    void readBattleUnit(bytes::ByteReader& in, Formation* f) {
        const uint8_t* b = in.view(34);
        if (!b) damaged("battle unit");
        BattleUnit* u = f->battleUnit ? f->battleUnit.get() : f->createBattleUnit();
        if (!u) return;
        bytes::ByteReader r(b, 34);
        BattleUnitRecord saved = u->record();
        u->position = takePoint(r);
        const uint8_t type = r.u8();
        // The type indexes the battle's order tables.
        if (type > OrderWithdrawLong) damaged("battle order");
        u->order.type = OrderType(type);
        u->order.point = takePoint(r);
        saved.facing = r.le16();
        saved.heading = r.le16();
        uint8_t flags = u->flags & UnitRouted;
        for (int bit = 0; bit < 6; ++bit)
            if (r.u8()) flags |= uint8_t(1 << bit);
        if (r.u8()) flags |= 0x80;
        u->flags = flags;
        uint8_t control = saved.control & 0xF0;
        control |= r.u8() & 1;
        control |= uint8_t((r.u8() & 3) << 1);
        control |= uint8_t((r.u8() & 1) << 3);
        saved.control = control;
        saved.shape = r.u8();
        saved.disengaged = r.le16();
        u->restore(saved);
    }

    void readAiState(bytes::ByteReader& in, Formation* f) {
        uint8_t flags = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (in.u8()) flags |= uint8_t(1 << bit);
        const uint8_t task = in.u8();
        const uint16_t target = in.le16();
        checkComplete(in, ChunkOBAT);
        if (task > AiTaskOffensive) damaged("computer task");
        if (!f->aiState) f->aiState = std::make_unique<AiUnitState>();
        AiUnitState& ai = *f->aiState;
        ai.flags = uint8_t((ai.flags & ~AiFlagsSaved) | flags);
        ai.task = task;
        if (keepIds_) ai.savedTarget = target;
        if (!world_) return;
        if (f->flags & FormationSavedLinks) {
            if (target != NoCity) checkIndex(target, world_->places.count());
            ai.savedTarget = target;
        } else {
            ai.target = target == NoCity ? nullptr : placeOf(target);
        }
    }

    // Own orders and independence from the file mark the ancestors as setting them does.
    static void applyOrderFlags(Formation* f) {
        if (f->flags & FormationOwnOrders) {
            f->flags &= uint8_t(~FormationOwnOrders);
            f->setOwnOrders(true);
        }
        if (f->flags & FormationIndependent) {
            f->flags &= uint8_t(~FormationIndependent);
            f->setIndependent(true);
        }
    }

    const std::vector<uint8_t>& chunk_;
    uint32_t base_;
    SideList& sides_;
    CampaignWorld* world_;
    bool keepIds_;
    uint16_t version_ = 0;
    std::vector<IndexEntry> index_;
    std::vector<bool> visited_;
};

uint32_t chunkOffset(const ChunkReader& reader, uint32_t id) {
    for (int i = 0; i < reader.directoryCount(); ++i)
        if (reader.directoryEntry(i).id == id) return reader.directoryEntry(i).offset;
    return 0;
}

} // namespace

std::vector<uint8_t> encodeOrderOfBattle(const SideList& sides, const CampaignWorld* world, uint32_t base,
                                         WorldlessPlaces places) {
    return NodeWriter(world, base, places).write(sides);
}

void decodeOrderOfBattle(const std::vector<uint8_t>& chunk, uint32_t base, SideList& sides, CampaignWorld* world,
                         WorldlessPlaces places) {
    NodeReader(chunk, base, sides, world, places).read();
}

void writeOrderOfBattle(ChunkWriter& writer, const SideList& sides, const CampaignWorld* world, WorldlessPlaces places) {
    writer.beginChunk(ChunkOBAT);
    const std::vector<uint8_t> chunk = encodeOrderOfBattle(sides, world, writer.tell(), places);
    writer.write(chunk.data(), uint32_t(chunk.size()));
    writer.endChunk();
}

void readOrderOfBattle(ChunkReader& reader, SideList& sides, CampaignWorld* world, WorldlessPlaces places) {
    const std::vector<uint8_t> chunk = readWholeChunk(reader, ChunkOBAT);
    decodeOrderOfBattle(chunk, chunkOffset(reader, ChunkOBAT), sides, world, places);
}
