// Unit and general references, and the digest of the trees that linked machines compare.
#include <cstring>

#include "campaign/army/side_list.h"
#include "campaign/digest.h"

namespace {

// An unassigned reference carries bit 31, bit 30 for side 2, and the pool index in the low 16
// bits.
constexpr uint32_t UnassignedFlag = 0x80000000;
constexpr uint32_t UnassignedSide2Flag = 0x40000000;
constexpr uint32_t UnassignedIndexMask = 0xFFFF;
constexpr int GroupBits = 5;

uint32_t unassignedBase(uint8_t side) { return side == 2 ? UnassignedSide2 : UnassignedSide1; }

// The side root and pool index of an unassigned reference; null when the side has no root or
// bits between the side and the index are set.
SideRoot* unassignedPool(const SideList& sides, uint32_t reference, int& index) {
    // Any bit from 16 to 29 set makes the reference name nothing.
    if (reference & ~(UnassignedFlag | UnassignedSide2Flag | UnassignedIndexMask)) return nullptr;
    index = int(reference & UnassignedIndexMask);
    return sides.find(reference & UnassignedSide2Flag ? 2 : 1);
}

// The reference of an item of a side's pool: the side's base plus its index.
uint32_t pooledReference(const Formation* root, int index) {
    // A negative index, which the pools return when the item is not found, and an index too wide
    // for 16 bits both give NoReference.
    return index >= 0 && index <= int(UnassignedIndexMask) ? unassignedBase(root->side()) + uint32_t(index) : NoReference;
}

} // namespace

uint8_t referenceSide(uint32_t reference) {
    if (reference == NoReference) return 0;
    // The unassigned bit is tested first, because tree references keep the side in bit 0 instead.
    if (reference & UnassignedFlag) return reference & UnassignedSide2Flag ? 2 : 1;
    return reference & 1 ? 2 : 1;
}

uint32_t encodeUnitRef(const SideList& sides, const Formation* formation) {
    if (!formation) return NoReference;
    // A regiment without a parent can only be named through a side's pool; if no pool holds it, it
    // has no reference.
    if (!formation->parent && formation->level == LevelRegiment) {
        for (const Formation* r = sides.first; r; r = r->nextSibling) {
            int index = static_cast<const SideRoot*>(r)->unassignedUnitIndex(formation);
            if (index >= 0) return pooledReference(r, index);
        }
        return NoReference;
    }
    uint32_t code = 0;
    const Formation* f = formation;
    // Walking upward multiplies by 32 before each position, so the army's group ends up lowest.
    // For side 2, a regiment third under an army that is second under the root: 3, then 3*32+2 =
    // 98, then 98*2+1 = 197. Decoding reads 197 as side 2 and groups 98, whose lowest group 2
    // picks the army and whose next group 3 picks the regiment.
    for (int depth = 0; f->parent; ++depth) {
        int position = chainIndex(f->parent->firstChild, f) + 1;
        // A position must fit one 5-bit group, and the depth is bounded by LevelRegiment steps.
        if (position < 1 || position > MaxReferencedChildren || depth >= LevelRegiment) return NoReference;
        code = code * 32 + uint32_t(position);
        f = f->parent;
    }
    // A chain whose top is not a side root, such as a detached formation with children, has no
    // reference.
    if (f->level != LevelSide) return NoReference;
    return code * 2 + (f->side() == 2 ? 1 : 0);
}

Formation* decodeUnitRef(const SideList& sides, uint32_t reference) {
    if (reference == NoReference) return nullptr;
    if (reference & UnassignedFlag) {
        int index;
        SideRoot* root = unassignedPool(sides, reference, index);
        return root ? root->unassignedUnitAt(index) : nullptr;
    }
    Formation* f = sides.find(reference & 1 ? 2 : 1);
    for (uint32_t groups = reference >> 1; f && groups; groups >>= GroupBits) {
        uint32_t position = groups & ((1u << GroupBits) - 1);
        // A zero group inside a nonzero reference names nothing, because positions are 1-based.
        f = position ? f->childAt(int(position) - 1) : nullptr;
    }
    return f;
}

uint32_t encodeGeneralRef(const SideList& sides, const General* general) {
    if (!general) return NoReference;
    if (const Formation* unit = general->unit) {
        // A general of a regiment outside the trees would read back as an unassigned one.
        if (!unit->parent && unit->level != LevelSide) return NoReference;
        return encodeUnitRef(sides, unit);
    }
    for (const Formation* r = sides.first; r; r = r->nextSibling) {
        int index = static_cast<const SideRoot*>(r)->unassignedGeneralIndex(general);
        if (index >= 0) return pooledReference(r, index);
    }
    return NoReference;
}

General* decodeGeneralRef(const SideList& sides, uint32_t reference) {
    if (reference == NoReference) return nullptr;
    if (reference & UnassignedFlag) {
        int index;
        SideRoot* root = unassignedPool(sides, reference, index);
        if (!root || index >= int(root->unassignedGenerals.size())) return nullptr;
        // An index past the end of the pool gives null.
        return root->unassignedGenerals[size_t(index)].get();
    }
    Formation* f = decodeUnitRef(sides, reference);
    return f ? f->commander.get() : nullptr;
}

// --- digest ---------------------------------------------------------------------------------

namespace {

class TreeDigest : public Digest {
public:
    void order(const OrderRecord& o) {
        // Type in the low byte, transport in the next, origin place in the upper 16 bits.
        u32(uint32_t(uint8_t(o.type)) | uint32_t(o.transport) << 8 | uint32_t(uint16_t(o.originPlace)) << 16);
        u32(uint16_t(o.destinationPlace));
        point(o.point);
    }
    void general(const General* g) {
        // A missing commander still adds a marker, so a vacancy and the next field cannot run
        // together.
        if (!g) return u32(0xFFFFFFFF);
        text(g->name);
        u32(g->flags);
        bytes(g->ratings, sizeof g->ratings);
    }
    void formation(const Formation* f) {
        // What this player has spotted is his own: two machines in step differ in it.
        const uint8_t shared2 = f->flags2 & uint8_t(~FormationSpotted);
        u32(uint32_t(f->level) | uint32_t(f->childCount) << 8 | uint32_t(f->flags) << 16 | uint32_t(shared2) << 24);
        u32(uint32_t(f->movementState) | uint32_t(f->attachment) << 8 | uint32_t(uint16_t(f->heading)) << 16);
        // Only whether a place is linked goes in, because pointer values differ between machines.
        u32(f->place ? 1 : 0);
        point(f->position);
        point(f->waypoint);
        order(f->currentOrder);
        order(f->destinationOrder);
        // The count goes first, so lists of different lengths cannot digest alike when their items
        // run on into what follows.
        u32(uint32_t(f->timedOrders.size()));
        for (const TimedOrder& t : f->timedOrders) {
            order(t.order);
            u32(uint32_t(t.due.day) << 16);
            u32(t.due.timeOfDay);
        }
        general(f->commander.get());
        if (const AiUnitState* s = f->aiState.get()) {
            u32(uint32_t(s->flags) | uint32_t(s->task) << 8 | uint32_t(s->sent) << 16);
            if (s->sent) {
                point(s->sentTo);
                point(s->sentBefore);
                u32(uint32_t(s->sentToDay) | uint32_t(s->sentBeforeDay) << 16);
            }
            // 0xFFFF marks a field as unset, and unset fields are left out.
            if (s->beatenAt != 0xFFFF) u32(uint32_t(s->beatenAt) | uint32_t(s->beatenDay) << 16);
            if (s->stillSince != 0xFFFF) u32(s->stillSince);
        }
        if (f->battleUnit) {
            u32(uint32_t(f->battleUnit->flags) | uint32_t(uint8_t(f->battleUnit->order.type)) << 8);
            point(f->battleUnit->order.point);
        }
        switch (f->level) {
        case LevelSide: u32(f->side()); break;
        case LevelArmy: text(static_cast<const Army*>(f)->givenName); break;
        case LevelBrigade: u32(static_cast<const Brigade*>(f)->state); break;
        case LevelRegiment: {
            const auto* r = static_cast<const Regiment*>(f);
            u32(uint32_t(r->type) | uint32_t(r->fatigue) << 8 | uint32_t(r->morale) << 16 | uint32_t(r->supply) << 24);
            u32(uint32_t(r->menPresent) | uint32_t(r->menAbsent) << 16);
            u32(uint32_t(r->menKilled) | uint32_t(r->quality) << 16);
            text(r->regimentName);
            break;
        }
        default: break;
        }
        // Children follow in sibling order, the same order that reference positions count.
        for (const Formation* c = f->firstChild; c; c = c->nextSibling) formation(c);
    }
};

} // namespace

uint64_t sideListHash(const SideList& sides) {
    TreeDigest d;
    for (const Formation* r = sides.first; r; r = r->nextSibling) {
        d.formation(r);
        const auto* root = static_cast<const SideRoot*>(r);
        // Each pool's size goes before its items, so a general or regiment moving between pools
        // changes the digest.
        d.u32(uint32_t(root->unassignedGenerals.size()));
        for (const auto& g : root->unassignedGenerals) d.general(g.get());
        d.u32(uint32_t(root->unassignedUnitCount()));
        for (const Formation* u = root->firstUnassigned; u; u = u->nextSibling) d.formation(u);
    }
    return d.value;
}
