#include "campaign/army/order_messages.h"

#include "campaign/army/formation.h"
#include "campaign/army/side_list.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"

namespace {

int send(uint8_t type, uint32_t first, uint32_t second, uint16_t length) {
    auto* payload = new uint8_t[length];
    bytes::putLe32(payload, first);
    if (length == UnitPairSize) bytes::putLe32(payload + 4, second);
    if (!gameOptions || !gameOptions->link) {
        delete[] payload;
        return -1;
    }
    // Checked as the campaign applies it: the battle applies 25 to 27 with the same checks.
    return gameOptions->link->sendCheckedMessage(type, payload, length, [](const LinkMessage& m) {
        return applyReorganisationMessage(m, false, MessageUse::Check);
    });
}

// A message as the appliers read it: the side list it acts on, the side of the player who
// sent it (this machine's own for the echo, the other for the peer's) and its references.
struct Received {
    SideList* sides = nullptr;
    uint8_t sender = 0;
    uint32_t first = NoReference;
    uint32_t second = NoReference;

    // A formation the sender may act on: named by a reference of the sender's side.
    Formation* unit(uint32_t reference) const {
        return referenceSide(reference) == sender ? decodeUnitRef(*sides, reference) : nullptr;
    }
    General* general(uint32_t reference) const {
        return referenceSide(reference) == sender ? decodeGeneralRef(*sides, reference) : nullptr;
    }
};

bool receive(const LinkMessage& message, uint16_t length, Received& out) {
    if (message.length != length || !orderOfBattleServices.activeSideList) return false;
    out.sides = orderOfBattleServices.activeSideList();
    if (!out.sides) return false;
    const uint8_t own = gameOptions ? gameOptions->ownSide : 1;
    out.sender = message.fromPeer ? uint8_t(3 - own) : own;
    out.first = bytes::le32(message.payload);
    if (length == UnitPairSize) out.second = bytes::le32(message.payload + 4);
    return true;
}

// This player's own change is followed on an open organisation screen; the peer's is not.
void follow(const LinkMessage& message, Formation* formation) {
    if (orderOfBattleServices.orderOfBattleChanged) orderOfBattleServices.orderOfBattleChanged();
    if (!message.fromPeer && orderOfBattleServices.showOnOrgScreen) orderOfBattleServices.showOnOrgScreen(formation);
}

bool inTree(const Formation* f) { return f->parent || f->level == LevelSide; }

// Rejoin, recall and recall all: the act on the formation, when the sender may act on it;
// nothing is selected.
template <class Act>
bool actOnUnit(const LinkMessage& message, MessageUse use, uint8_t lowestLevel, Act act) {
    Received r;
    if (!receive(message, UnitRefSize, r)) return false;
    Formation* f = r.unit(r.first);
    if (!f || !f->parent || f->level < lowestLevel) return false;
    if (use == MessageUse::Check) return true;
    act(f);
    follow(message, nullptr);
    return true;
}

} // namespace

bool generalWouldBePooled(const SideList& sides, const General* general, const Formation* formation) {
    const SideRoot* root = sides.find(general->side());
    return root && root->generalPoolFull() && general->unit && (!formation || formation->commander);
}

int sendTransferMessage(const SideList& sides, Formation* unit, Formation* newParent) {
    return send(MoveUnit, encodeUnitRef(sides, unit), encodeUnitRef(sides, newParent), UnitPairSize);
}

int sendAssignGeneralMessage(const SideList& sides, General* general, Formation* formation) {
    return send(AssignGeneral, encodeGeneralRef(sides, general), encodeUnitRef(sides, formation), UnitPairSize);
}

int sendNewFormationMessage(const SideList& sides, Formation* parent, General* general) {
    return send(RaiseFormation, encodeUnitRef(sides, parent), encodeGeneralRef(sides, general), UnitPairSize);
}

int sendUnitMessage(const SideList& sides, uint8_t type, Formation* formation) {
    return send(type, encodeUnitRef(sides, formation), NoReference, UnitRefSize);
}

bool applyTransferMessage(const LinkMessage& message, MessageUse use) {
    Received r;
    if (!receive(message, UnitPairSize, r)) return false;
    Formation* unit = r.unit(r.first);
    if (!unit || unit->level == LevelSide) return false;
    if (r.second == NoReference) {
        // Only a regiment of a tree goes to the pool; nothing else may leave every tree.
        if (unit->level != LevelRegiment || !unit->parent) return false;
        const SideRoot* root = r.sides->find(unit->side());
        if (!root || root->unitPoolFull()) return false;
        if (use == MessageUse::Check) return true;
        r.sides->detachToUnassigned(unit);
        follow(message, nullptr);
        return true;
    }
    Formation* target = r.unit(r.second);
    if (!target) return false;
    Regiment* from = asRegiment(unit);
    Regiment* into = asRegiment(target);
    if (from && into) {
        // Two regiments of one arm that together stay within a regiment's size.
        const uint32_t total = uint32_t(from->menPresent) + from->menAbsent + into->menPresent + into->menAbsent;
        if (from == into || from->arm() != into->arm() || total > 1000) return false;
        if (use == MessageUse::Check) return true;
        r.sides->mergeRegiments(from, into);
        follow(message, into);
        return true;
    }
    // The formation that will hold the unit (or the new echelon above it) must be in a tree
    // and must leave every child a reference.
    Formation* holder = target;
    while (holder && holder->level >= unit->level) holder = holder->parent;
    if (!holder || !inTree(holder)) return false;
    if (unit->parent != holder && holder->childCount >= MaxReferencedChildren) return false;
    if (use == MessageUse::Check) return true;
    r.sides->transferUnit(unit, target);
    follow(message, unit);
    return true;
}

bool applyAssignGeneralMessage(const LinkMessage& message, MessageUse use) {
    Received r;
    if (!receive(message, UnitPairSize, r)) return false;
    General* general = r.general(r.first);
    if (!general) return false;
    Formation* formation = nullptr;
    if (r.second != NoReference) {
        formation = r.unit(r.second);
        if (!formation || !formation->parent) return false;
    }
    // A general who leaves a command for the pool, or whose new command's general does, needs
    // room there.
    if (generalWouldBePooled(*r.sides, general, formation)) return false;
    if (use == MessageUse::Check) return true;
    r.sides->assignGeneral(general, formation);
    follow(message, formation);
    return true;
}

bool applyNewFormationMessage(const LinkMessage& message, MessageUse use) {
    Received r;
    if (!receive(message, UnitPairSize, r)) return false;
    Formation* parent = r.unit(r.first);
    // New formations come down to a brigade: a brigade or a regiment raises nothing.
    if (!parent || parent->level >= LevelBrigade || !inTree(parent)) return false;
    if (parent->childCount >= MaxReferencedChildren) return false;
    General* general = nullptr;
    if (r.second != NoReference) {
        general = r.general(r.second);
        if (!general) return false;
    }
    if (use == MessageUse::Check) return true;
    const MapPoint point = parent->level == LevelSide ? MapPoint{} : parent->position;
    Formation* made = r.sides->createSubordinate(parent, point, general, nullptr);
    while (made && made->level < LevelBrigade) made = r.sides->createSubordinate(made, point, nullptr, nullptr);
    follow(message, made);
    return true;
}

bool applyRejoinMessage(const LinkMessage& message, MessageUse use) {
    // An army has no commander above it to rejoin.
    return actOnUnit(message, use, LevelCorps, [](Formation* f) { f->rejoinParent(); });
}

bool applyRecallMessage(const LinkMessage& message, MessageUse use) {
    return actOnUnit(message, use, LevelArmy, [](Formation* f) { f->recallSubordinates(false); });
}

bool applyRecallAllMessage(const LinkMessage& message, MessageUse use) {
    return actOnUnit(message, use, LevelArmy, [](Formation* f) { f->recallSubordinates(true); });
}

bool applyRejoinMessageInBattle(const LinkMessage& message, MessageUse use) {
    return actOnUnit(message, use, LevelCorps, [](Formation* f) { f->rejoinParentInBattle(); });
}

bool applyRecallMessageInBattle(const LinkMessage& message, MessageUse use) {
    return actOnUnit(message, use, LevelArmy, [](Formation* f) { f->recallSubordinatesInBattle(false); });
}

bool applyRecallAllMessageInBattle(const LinkMessage& message, MessageUse use) {
    return actOnUnit(message, use, LevelArmy, [](Formation* f) { f->recallSubordinatesInBattle(true); });
}

bool applyReorganisationMessage(const LinkMessage& message, bool inBattle, MessageUse use) {
    switch (message.type) {
    case MoveUnit: return !inBattle && applyTransferMessage(message, use);
    case AssignGeneral: return !inBattle && applyAssignGeneralMessage(message, use);
    case RaiseFormation: return !inBattle && applyNewFormationMessage(message, use);
    case Rejoin: return inBattle ? applyRejoinMessageInBattle(message, use) : applyRejoinMessage(message, use);
    case RecallSubordinates:
        return inBattle ? applyRecallMessageInBattle(message, use) : applyRecallMessage(message, use);
    case RecallAll: return inBattle ? applyRecallAllMessageInBattle(message, use) : applyRecallAllMessage(message, use);
    default: return false;
    }
}
