#include "campaign/army/formation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "campaign/army/formation_classes.h"
#include "campaign/places/facility.h"
#include "campaign/rules/campaign_rules.h"
#include "shell/options/game_options.h"

OrderOfBattleServices orderOfBattleServices;

uint8_t realismLevel(uint8_t index) {
    return gameOptions && index < RealismSettingCount ? gameOptions->realism[index].value() : 0;
}

std::unique_ptr<General> General::constructNamed(const char* name, uint8_t side) {
    auto general = std::make_unique<General>();
    if (name) general->name = name;
    general->setSide(side);
    return general;
}

namespace {

bool anyChildWith(const Formation* f, uint8_t mask) {
    for (const Formation* c = f->firstChild; c; c = c->nextSibling)
        if (c->flags & mask) return true;
    return false;
}

bool anyChildUnitWith(const Formation* f, uint8_t mask) {
    for (const Formation* c = f->firstChild; c; c = c->nextSibling)
        if (c->battleUnit && (c->battleUnit->flags & mask)) return true;
    return false;
}

void markAncestors(Formation* from, uint8_t mark) {
    for (Formation* a = from; a; a = a->parent) a->flags |= mark;
}

// A flag of the formation and the mark it leaves on every ancestor; clearing the flag takes the
// mark away up to the first ancestor that still has a child with the flag or the mark.
void changeFlag(Formation* f, uint8_t flag, uint8_t mark, bool on) {
    if (((f->flags & flag) != 0) == on) return;
    if (on) {
        f->flags |= flag;
        markAncestors(f->parent, mark);
        return;
    }
    f->flags &= uint8_t(~flag);
    for (Formation* a = f->parent; a; a = a->parent) {
        if (anyChildWith(a, uint8_t(flag | mark))) break;
        a->flags &= uint8_t(~mark);
    }
}

// The same on the battle units: the walk ends at the first ancestor without one.
void changeUnitFlag(Formation* f, uint8_t flag, uint8_t mark, bool on) {
    if (!f->battleUnit || ((f->battleUnit->flags & flag) != 0) == on) return;
    if (on) {
        f->battleUnit->flags |= flag;
        for (Formation* a = f->parent; a && a->battleUnit; a = a->parent) a->battleUnit->flags |= mark;
        return;
    }
    f->battleUnit->flags &= uint8_t(~flag);
    for (Formation* a = f->parent; a && a->battleUnit; a = a->parent) {
        if (anyChildUnitWith(a, uint8_t(flag | mark))) break;
        a->battleUnit->flags &= uint8_t(~mark);
    }
}

bool everySiblingHasOwnOrders(const Formation* f) {
    for (const Formation* s = f->parent->firstChild; s; s = s->nextSibling)
        if (s != f && !s->hasOwnOrders()) return false;
    return true;
}

// The order as this formation stores it: a stationary order is carried out where it stands.
// Not one by train or boat: taken up, it is a march to its point (a journey toward a command
// told to stay, placed where the formation stood, landed it and walked it back, every day).
OrderRecord placedOrder(const OrderRecord& order, const Formation* f) {
    OrderRecord placed = order;
    if (order.category() == 1 && order.transport == TransportRoad) placed.point = f->standingPoint();
    return placed;
}

void spreadMovementState(Formation* f, uint8_t state) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->isIndependent()) continue;
        c->movementState = state;
        if (c->level <= LevelDivision) spreadMovementState(c, state);
    }
}

} // namespace

Formation::Formation(uint8_t formationLevel) : MapItem(MapItemFormation), level(formationLevel) {
    waypoint = position;
    if (level <= LevelArmy) flags |= FormationOwnOrders | FormationIndependent;
    if (level == LevelSide) flags |= FormationDescendantOwnOrders | FormationDescendantIndependent;
    flags |= FormationNewOrder;
    flags2 = FormationSpotted;
    if (gameOptions && gameOptions->players == 1 && level < LevelRegiment) aiState = std::make_unique<AiUnitState>();
}

Formation::~Formation() {
    // No place may keep a pointer to a formation that is gone.
    forgetPlace(this);
}

void Formation::drawInBattleView(BattleView* view) {
    if (battleUnit && !(battleUnit->flags & UnitDestroyed)) battleUnit->draw(view);
}

uint8_t Formation::side() const {
    if (commander) return commander->side();
    return parent ? parent->side() : 0;
}

uint32_t Formation::totalMen() const {
    uint32_t men = 0;
    for (const Formation* c = firstChild; c; c = c->nextSibling) men += c->totalMen();
    return men;
}

uint32_t Formation::attachedMen() const {
    uint32_t men = 0;
    for (const Formation* c = firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) men += c->totalMen();
    return men;
}

bool Formation::battleUnitKind(BattleUnitKind& kind) const {
    kind = BattleUnitKind::Command;
    return true;
}

BattleUnit* Formation::createBattleUnit() {
    battleUnit.reset();
    BattleUnitKind kind;
    if (battleUnitKind(kind) && orderOfBattleServices.makeBattleUnit)
        battleUnit = orderOfBattleServices.makeBattleUnit(*this, kind);
    return battleUnit.get();
}

BattleUnit* Formation::createBattleUnits() {
    bool childGotOne = false;
    for (Formation* c = firstChild; c; c = c->nextSibling)
        if (!(c->flags & FormationIndependent) && c->createBattleUnits()) childGotOne = true;
    if (childGotOne || level == LevelRegiment) return createBattleUnit();
    battleUnit.reset();
    return nullptr;
}

bool Formation::canTakeTheField() const {
    if (level == LevelRegiment) {
        BattleUnitKind kind;
        return totalMen() > 0 && battleUnitKind(kind);
    }
    for (const Formation* c = firstChild; c; c = c->nextSibling)
        if (!(c->flags & FormationIndependent) && c->canTakeTheField()) return true;
    return false;
}

void Formation::deleteBattleUnits() {
    battleUnit.reset();
    for (Formation* c = firstChild; c; c = c->nextSibling) c->deleteBattleUnits();
}

void Formation::setOwnOrders(bool on) {
    if (level == LevelRegiment) return;
    changeFlag(this, FormationOwnOrders, FormationDescendantOwnOrders, on);
}

void Formation::setIndependent(bool on) { changeFlag(this, FormationIndependent, FormationDescendantIndependent, on); }

void Formation::setOwnOrdersInBattle(bool on) {
    if (level == LevelRegiment) return;
    changeUnitFlag(this, UnitOwnOrders, UnitDescendantOwnOrders, on);
}

void Formation::setIndependentInBattle(bool on) { changeUnitFlag(this, UnitIndependent, UnitDescendantIndependent, on); }

Formation* Formation::independentAncestor() {
    return const_cast<Formation*>(std::as_const(*this).independentAncestor());
}

const Formation* Formation::independentAncestor() const {
    const Formation* f = this;
    while (!f->isIndependent() && f->parent) f = f->parent;
    return f;
}

int chainIndex(const Formation* first, const Formation* item) {
    int i = 0;
    for (const Formation* f = first; f; f = f->nextSibling, ++i)
        if (f == item) return i;
    return -1;
}

Formation* chainAt(Formation* first, int n) {
    if (n < 0) return nullptr;
    Formation* f = first;
    while (f && n-- > 0) f = f->nextSibling;
    return f;
}

void Formation::appendChild(Formation* child) {
    child->parent = this;
    // A child arrives alone: whatever chain it was in before is not carried along.
    appendToChain(firstChild, child);
    ++childCount;
    if (child->flags & (FormationOwnOrders | FormationDescendantOwnOrders)) markAncestors(this, FormationDescendantOwnOrders);
    if (child->flags & (FormationIndependent | FormationDescendantIndependent))
        markAncestors(this, FormationDescendantIndependent);
}

void Formation::removeChild(Formation* child) {
    if (!child || child->parent != this) return;
    child->setOwnOrders(false);
    child->setIndependent(false);
    if (firstChild == child) {
        firstChild = child->nextSibling;
    } else {
        Formation* before = firstChild;
        while (before && before->nextSibling != child) before = before->nextSibling;
        if (before) before->nextSibling = child->nextSibling;
    }
    child->nextSibling = nullptr;
    child->parent = nullptr;
    --childCount;
    flags &= uint8_t(~(FormationDescendantOwnOrders | FormationDescendantIndependent));
    for (const Formation* c = firstChild; c; c = c->nextSibling) {
        if (c->flags & (FormationIndependent | FormationDescendantIndependent)) flags |= FormationDescendantIndependent;
        if (c->flags & (FormationOwnOrders | FormationDescendantOwnOrders)) flags |= FormationDescendantOwnOrders;
    }
}

int Formation::siblingIndex() const {
    if (!parent) return side();
    return std::max(chainIndex(parent->firstChild, this), 0);
}

Formation* Formation::childAt(int n) const { return chainAt(firstChild, n); }

void Formation::rejoinParent() {
    // A formation without a parent has nothing to rejoin.
    if (!parent) return;
    if (flags & FormationIndependent) flags |= FormationSeparated;
    // An order given it earlier in the night goes with its own orders: still waiting, it would
    // be taken up in the next hour and detach it again on its parent's destination.
    flags &= uint8_t(~FormationPendingDispatch);
    setOwnOrders(false);
    if (place) attachToPlace(place, this, AttachedNone);
    if (currentOrder.transport == TransportRoad) {
        currentOrder = parent->currentOrder;
        destinationOrder = parent->destinationOrder;
    }
    timedOrders.clear();
}

void Formation::recallSubordinates(bool recursive) {
    for (Formation* c = firstChild; c; c = c->nextSibling) {
        c->rejoinParent();
        if (recursive && c->firstChild) c->recallSubordinates(true);
    }
}

void Formation::rejoinParentInBattle() {
    if (!battleUnit) return;
    if (battleUnit->flags & UnitIndependent) battleUnit->flags |= UnitSeparated;
    if (battleUnit->flags & UnitOwnOrders) setOwnOrdersInBattle(false);
    if (battleUnit->flags & UnitIndependent) setIndependentInBattle(false);
    if (parent && parent->battleUnit) battleUnit->order = parent->battleUnit->order;
}

void Formation::recallSubordinatesInBattle(bool recursive) {
    for (Formation* c = firstChild; c; c = c->nextSibling) {
        if (c->battleUnit) c->rejoinParentInBattle();
        if (recursive && c->firstChild) c->recallSubordinatesInBattle(true);
    }
}

bool Formation::hasSubordinateWithOwnOrders(bool recursive) const {
    for (const Formation* c = firstChild; c; c = c->nextSibling) {
        if (c->hasOwnOrders() && !c->isSeparated()) return true;
        if (recursive && c->hasSubordinateWithOwnOrders(true)) return true;
    }
    return false;
}

namespace {

// A brigade, or a command with one among those that follow it.
bool movesTroops(const Formation* f) {
    if (f->level >= LevelBrigade) return true;
    for (const Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent() && movesTroops(c)) return true;
    return false;
}

} // namespace

bool Formation::isCommandWithoutTroops() const {
    return level > LevelSide && level < LevelBrigade && firstChild && !movesTroops(this);
}

void Formation::giveOrder(const OrderRecord& order) {
    Formation* f = this;
    while (f->level > LevelArmy && f->parent && everySiblingHasOwnOrders(f)) {
        f->setOwnOrders(false);
        // Gone its own way, it comes back to carry the order out with its parent: left going its
        // own way without orders of its own it would keep its old order for good, every later
        // order handed up past it.
        if (f->flags & FormationIndependent) f->flags |= FormationSeparated;
        f = f->parent;
    }
    f->giveOwnOrder(order);
}

void Formation::giveOwnOrder(const OrderRecord& order) {
    destinationOrder = placedOrder(order, this);
    for (Formation* c = firstChild; c; c = c->nextSibling)
        if (!c->hasOwnOrders()) c->setDestinationDown(order);
    flags |= FormationPendingDispatch;
    setOwnOrders(true);
}

void Formation::setDestinationDown(const OrderRecord& order) {
    destinationOrder = placedOrder(order, this);
    for (Formation* c = firstChild; c; c = c->nextSibling)
        if (!c->hasOwnOrders()) c->setDestinationDown(order);
}

void Formation::setOrdersDown(const OrderRecord& order) {
    currentOrder = destinationOrder = placedOrder(order, this);
    flags |= FormationNewOrder;
    for (Formation* c = firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) c->setOrdersDown(order);
}

// The command stands at its brigades' mean. An order to stay placed there took the lead half a
// line's interval on, the line drew up beside it again and the mean moved on with it: held so
// night after night (gathering its stragglers, or stopped by contact), an army walked circles
// round the place it stood at. A lead further off is not drawn up with the others (it has just
// come back to its command): it comes to them.
MapPoint Formation::standingPoint() const {
    // A command holding a place as its garrison stands on it, its brigades drawn up about it: held
    // at its lead, it walked out of the town it was sent to for supply, and was sent in again.
    if (attachment == AttachedGarrison && place && place->garrison == this) return position;
    const Formation* lead = this;
    while (lead->level < LevelBrigade) {
        const Formation* next = lead->firstChild;
        while (next && next->isIndependent()) next = next->nextSibling;
        if (!next) return position;
        lead = next;
    }
    const int32_t lineInterval = 2 * cityEntryDistance;
    return campaignDistance(lead->position, position) <= lineInterval ? lead->position : position;
}

void Formation::setOwnCurrentOrder(OrderType type, MapPoint point) {
    currentOrder.type = type;
    currentOrder.transport = TransportRoad;
    currentOrder.point = orderCategory(type) == 1 ? standingPoint() : point;
    setOwnOrders(true);
    setIndependent(true);
    flags &= uint8_t(~FormationSeparated);
}

void Formation::setPositionDown(MapPoint point) {
    position = point;
    for (Formation* c = firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) c->setPositionDown(point);
}

void Formation::setMovementStateDown(uint8_t state) {
    movementState = state;
    spreadMovementState(this, state);
}

void Formation::revealIfEnemy() {
    if (gameOptions && side() != gameOptions->ownSide) flags2 |= FormationSpotted;
}

const char* Formation::commanderName() const {
    if (commander && !commander->name.empty()) return commander->name.c_str();
    const char* own = name(true);
    return own ? own : "";
}

void Formation::linksToIndices(const PlaceTable& places) {
    if (!(flags & FormationSavedLinks)) {
        flags |= FormationSavedLinks;
        savedPlace = place ? places.indexOf(place) : 0xFFFF;
        place = nullptr;
        if (aiState) {
            aiState->savedTarget = aiState->target ? places.indexOf(aiState->target) : 0xFFFF;
            aiState->target = nullptr;
        }
    }
    for (Formation* c = firstChild; c; c = c->nextSibling) c->linksToIndices(places);
}

void Formation::linksFromIndices(const PlaceTable& places) {
    if (flags & FormationSavedLinks) {
        flags &= uint8_t(~FormationSavedLinks);
        place = savedPlace == 0xFFFF ? nullptr : places.placeAt(savedPlace);
        savedPlace = 0xFFFF;
        if (aiState) {
            aiState->target = aiState->savedTarget == 0xFFFF ? nullptr : places.placeAt(aiState->savedTarget);
            aiState->savedTarget = 0xFFFF;
        }
    }
    for (Formation* c = firstChild; c; c = c->nextSibling) c->linksFromIndices(places);
}

const char* generatedName(const char* format, ...) {
    constexpr size_t NameSize = 80;
    static char buffers[4][NameSize];
    static int next = 0;
    char built[NameSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(built, sizeof built, format, args);
    va_end(args);
    char* out = buffers[next];
    next = (next + 1) % 4;
    std::memcpy(out, built, NameSize);
    return out;
}
