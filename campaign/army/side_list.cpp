#include "campaign/army/side_list.h"

#include <cstdio>

#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "shell/options/game_options.h"

namespace {

// Generated generals take one of these; the initials are drawn with them.
const char* const Surnames[18] = {"Abbott", "Barlow", "Crane",  "Dorsey", "Ellery", "Fenwick",
                                  "Garnett", "Hollis", "Ingram", "Jessup", "Kirby",  "Lyle",
                                  "Merritt", "Norcross", "Osgood", "Pruitt", "Rowley", "Talcott"};

bool isWeak(const Regiment* r) {
    return r->menPresent == 0 || uint32_t(r->menPresent) + r->menAbsent < 50;
}

// Depth-first, in chain order, the first formation of the subtree below f that the test picks.
template <class Test>
Formation* findBelow(Formation* f, const Test& test) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (test(c)) return c;
        if (Formation* found = findBelow(c, test)) return found;
    }
    return nullptr;
}

void clearCityMarks(Formation* f) {
    for (Formation* c = f; c; c = c->nextSibling) {
        c->flags2 &= uint8_t(~FormationCityMark);
        clearCityMarks(c->firstChild);
    }
}

// A garrison leaves its place before it changes hands or goes.
void leaveGarrison(Formation* f) {
    if (f->place && f->place->garrison == f) attachToPlace(f->place, f, AttachedNone);
}

// A formation that goes leaves no place naming it (a besieger's above all).
void leavePlace(Formation* f) {
    leaveGarrison(f);
    forgetPlace(f);
}

} // namespace

SideList::~SideList() {
    deleteTree(first);
    first = nullptr;
}

SideRoot* SideList::find(uint8_t side) const {
    for (Formation* r = first; r; r = r->nextSibling)
        if (r->level == LevelSide && r->side() == side) return static_cast<SideRoot*>(r);
    return nullptr;
}

void SideList::append(SideRoot* root) { appendToChain(first, root); }

void SideList::deleteTree(Formation* chain) {
    while (chain) {
        Formation* next = chain->nextSibling;
        leavePlace(chain);
        deleteTree(chain->firstChild);
        chain->firstChild = nullptr;
        chain->childCount = 0;
        delete chain;
        chain = next;
    }
}

void SideList::deleteFormation(Formation* formation) {
    if (onDelete) {
        onDelete(formation);
        tellDeleted(formation->firstChild);
    }
    leavePlace(formation);
    deleteTree(formation->firstChild);
    formation->firstChild = nullptr;
    formation->nextSibling = nullptr;
    delete formation;
}

void SideList::tellDeleted(Formation* chain) {
    for (Formation* f = chain; f; f = f->nextSibling) {
        onDelete(f);
        tellDeleted(f->firstChild);
    }
}

void SideList::transferUnit(Formation* unit, Formation* newParent, const char* name) {
    if (!unit) return;
    leaveGarrison(unit);
    forgetPlace(unit);

    Formation* to = newParent;
    if (to) {
        while (to && to->level >= unit->level) to = to->parent;
        // Nothing above the given parent can take the unit: it stays where it is.
        if (!to) return;
        while (to && to->level + 1 < unit->level) {
            Formation* echelon = to->createChild(unit->position, name);
            if (!echelon) break;
            transferUnit(echelon, to);
            to = echelon;
        }
    }
    // A unit outside every tree has no old parent, even when it goes nowhere.
    if (unit->parent && unit->parent == to) return;

    if (Formation* old = unit->parent) {
        old->removeChild(unit);
        // An emptied parent goes, its commander to the pool; a side root stays.
        if (old->childCount == 0 && old->level != LevelSide) {
            if (old->commander) assignGeneral(old->commander.get(), nullptr);
            transferUnit(old, nullptr);
            deleteFormation(old);
        }
    } else if (unit->level == LevelRegiment) {
        SideRoot* root = to ? find(to->side()) : nullptr;
        if (!root || !root->removeUnassignedUnit(unit))
            for (Formation* r = first; r; r = r->nextSibling)
                if (static_cast<SideRoot*>(r)->removeUnassignedUnit(unit)) break;
    }
    if (!to) {
        unit->parent = nullptr;
        return;
    }
    to->appendChild(unit);
    if (to->level != LevelSide) {
        unit->setOrdersDown(to->currentOrder);
        unit->setIndependent(false);
        unit->setOwnOrders(false);
        // New formations that were never placed stand where the unit stands.
        for (Formation* a = to; a && a->level != LevelSide && a->position == MapPoint{}; a = a->parent) {
            a->position = unit->position;
            a->destinationOrder.point = unit->position;
            a->currentOrder.point = unit->position;
            a->waypoint = unit->position;
        }
    }
    fillVacancies(to, unit);
}

void SideList::fillVacancies(Formation* from, Formation* unit) {
    for (Formation* a = from; a && a->level != LevelSide && !a->commander; a = a->parent) {
        // Each commander below moves up one echelon.
        Formation* f = a;
        while (f->level < LevelBrigade && f->firstChild) {
            if (f->firstChild->commander) assignGeneral(f->firstChild->commander.get(), f);
            f = f->firstChild;
        }
        if (f->level != LevelBrigade || f->commander) continue;
        SideRoot* root = find(unit->side());
        if (root && !root->unassignedGenerals.empty() && !root->unassignedGenerals.front()->unassignedToday())
            assignGeneral(root->unassignedGenerals.front().get(), f);
        if (!f->commander) assignGeneral(generateGeneral(f->side()), f);
    }
}

std::unique_ptr<General> SideList::generateGeneral(uint8_t side) {
    if (!gameOptions) return nullptr;
    Random& random = gameOptions->random1;
    const uint32_t first = random.next();
    const uint32_t second = random.next();
    const uint32_t surname = random.next();
    char name[40];
    std::snprintf(name, sizeof name, "%c. %c. %s", char('A' + first % 23), char('A' + second % 23),
                  Surnames[surname % 18]);
    std::unique_ptr<General> general = General::constructNamed(name, side);
    for (uint8_t& rating : general->ratings) rating = uint8_t(random.next() % 255);
    return general;
}

std::unique_ptr<General> SideList::takeGeneral(General* general) {
    if (Formation* unit = general->unit) {
        if (unit->commander.get() != general) return nullptr;
        general->unit = nullptr;
        return std::move(unit->commander);
    }
    std::unique_ptr<General> taken;
    if (SideRoot* root = find(general->side())) taken = root->removeUnassignedGeneral(general);
    for (Formation* r = first; r && !taken; r = r->nextSibling)
        taken = static_cast<SideRoot*>(r)->removeUnassignedGeneral(general);
    if (taken) taken->flags &= uint8_t(~GeneralUnassignedToday);
    return taken;
}

void SideList::assignGeneral(General* general, Formation* formation) {
    if (!general) return;
    // Taken first: a general of the pool makes room there for the commander he replaces.
    assignGeneral(takeGeneral(general), formation);
}

void SideList::assignGeneral(std::unique_ptr<General> general, Formation* formation) {
    if (!general) return;
    if (formation) {
        if (formation->commander) assignGeneral(formation->commander.get(), nullptr);
        General* g = general.get();
        g->unit = formation;
        // A formation that belongs to no side leaves the general's side as it was.
        if (uint8_t side = formation->side()) g->setSide(side);
        formation->commander = std::move(general);
        if (g->rank() < formation->level) g->setRank(formation->level);
        formation->revealIfEnemy();
        return;
    }
    SideRoot* root = find(general->side());
    if (!root) root = static_cast<SideRoot*>(first);
    if (!root) return;
    // A general the full pool cannot take retires from the war (a saved game counts the pool
    // in a byte); whoever listens is told.
    if (root->generalPoolFull()) {
        if (onRetired) onRetired(*general);
        return;
    }
    general->unit = nullptr;
    general->flags |= GeneralUnassignedToday;
    root->addUnassignedGeneral(std::move(general));
}

void SideList::detachToUnassigned(Formation* regiment) {
    if (!asRegiment(regiment)) return;
    SideRoot* root = find(regiment->side());
    if (!root || root->unitPoolFull()) return;
    transferUnit(regiment, nullptr);
    root->addUnassignedUnit(regiment);
    regiment->flags |= FormationSeparated;
}

void SideList::mergeRegiments(Formation* from, Formation* into) {
    Regiment* a = asRegiment(from);
    Regiment* b = asRegiment(into);
    if (!a || !b || a == b) return;
    transferUnit(a, nullptr);
    StrengthSummary absorbed, merged;
    a->strengthSummary(absorbed);
    b->strengthSummary(merged);
    merged.merge(absorbed);
    b->setStrength(merged);
    deleteFormation(a);
}

Formation* SideList::createSubordinate(Formation* parent, MapPoint point, General* general, const char* name) {
    if (!parent) return nullptr;
    Formation* child = parent->createChild(point, name);
    if (!child) return nullptr;
    transferUnit(child, parent);
    if (general) assignGeneral(general, child);
    return child;
}

bool SideList::mergeFirstWeakRegiment() {
    Regiment* weak = nullptr;
    for (Formation* r = first; r && !weak; r = r->nextSibling)
        weak = asRegiment(findBelow(r, [](Formation* f) {
            const Regiment* regiment = asRegiment(f);
            return regiment && isWeak(regiment);
        }));
    if (!weak) return false;
    Regiment* partner = weak->independentAncestor()->findMergePartner(weak);
    transferUnit(weak, nullptr);
    if (partner) {
        StrengthSummary absorbed, merged;
        weak->strengthSummary(absorbed);
        partner->strengthSummary(merged);
        merged.merge(absorbed);
        partner->setStrength(merged);
    }
    // Without a partner it leaves the order of battle all the same: it is not kept anywhere.
    deleteFormation(weak);
    return true;
}

namespace {

// The first command or brigade without children, depth first in chain order. Nothing but
// regiments stands below a brigade, so the walk (every hour) never reads a regiment.
Formation* findEmptyBelow(Formation* f) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        if (c->childCount == 0) return c;
        if (c->level < LevelBrigade)
            if (Formation* found = findEmptyBelow(c)) return found;
    }
    return nullptr;
}

} // namespace

void SideList::pruneEmptyFormations() {
    for (;;) {
        Formation* empty = nullptr;
        for (Formation* r = first; r && !empty; r = r->nextSibling) empty = findEmptyBelow(r);
        if (!empty) return;
        // Its general returns to the pool rather than going with it.
        if (empty->commander) assignGeneral(empty->commander.get(), nullptr);
        transferUnit(empty, nullptr);
        deleteFormation(empty);
    }
}

void SideList::reorganise() {
    while (mergeFirstWeakRegiment()) {
    }
    pruneEmptyFormations();
}

void SideList::startOfDayUpkeep() {
    for (Formation* r = first; r; r = r->nextSibling) clearCityMarks(r->firstChild);
    for (Formation* r = first; r; r = r->nextSibling) r->flags2 &= uint8_t(~FormationCityMark);
    reorganise();
    for (Formation* r = first; r; r = r->nextSibling) static_cast<SideRoot*>(r)->clearSeparatedMarks();
}

void SideList::deleteBattleUnits() {
    for (Formation* r = first; r; r = r->nextSibling) r->deleteBattleUnits();
}

void SideList::linksToIndices(const PlaceTable& places) {
    for (Formation* r = first; r; r = r->nextSibling) r->linksToIndices(places);
}

void SideList::linksFromIndices(const PlaceTable& places) {
    for (Formation* r = first; r; r = r->nextSibling) r->linksFromIndices(places);
}

Formation* nextFormationInTree(const SideList&, Formation* current, uint8_t deepest, uint8_t highest) {
    Formation* f = current;
    while (f) {
        if (f->level < deepest && f->firstChild && (f->battleUnit || f->hasIndependentDescendant())) {
            f = f->firstChild;
        } else if (f->nextSibling) {
            f = f->nextSibling;
        } else {
            Formation* up = f->parent;
            while (up && !up->nextSibling && up->level > highest) up = up->parent;
            if (!up || up->level < highest) return nullptr;
            f = up->nextSibling;
        }
        if (f && f->battleUnit) return f;
    }
    return nullptr;
}
