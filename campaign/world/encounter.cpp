/*
 * Keeps the pending encounters as a chain of owned nodes, each owning a chain of participant
 * records that point at formations it does not own. findOrCreate either reuses the nearest
 * encounter within the merge radius or appends a new one and sweeps every brigade of every side
 * root to enlist their independent groups; encounterAtCity and encounterBetween reach the list
 * through it, and joinNearby adds movers to encounters already made. The engaged mark that
 * markEngaged puts on a group and its dependent descendants is the shared state that keeps a group
 * out of further encounters, and keptOut relaxes it for a place's own garrison. popEncounter hands
 * encounters back in list order and discards those with only one side.
 */
#include "campaign/world/encounter.h"

#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"

namespace {

// Example: (3, 8) and (-4, 1) give (-1 / 2, 9 / 2), which is (0, 4).
MapPoint midpoint(const MapPoint& a, const MapPoint& b) {
    // Summed in 64 bits: two far positions never overflow; halved toward zero.
    return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

// The brigades of a side's tree below the formation, in tree order, each with its group.
template <class Visit>
void forEachBrigade(Formation* formation, Visit visit) {
    // Recurses only into children with a level number below the brigade's; children with a higher
    // number are neither visited nor descended into.
    for (Formation* c = formation->firstChild; c; c = c->nextSibling) {
        // A brigade is visited but not descended into, so nothing below brigade level is ever
        // reached.
        if (c->level == LevelBrigade)
            visit(c);
        else if (c->level < LevelBrigade)
            forEachBrigade(c, visit);
    }
}

// Frees a chain iteratively, so a long one never recurses deeply.
template <class Node>
void freeChain(std::unique_ptr<Node>& head) {
    while (head) head = std::move(head->next);
}

} // namespace

// --- Encounter -------------------------------------------------------------------------------

Encounter::~Encounter() { freeChain(firstParticipant); }

int Encounter::participantCount() const {
    int n = 0;
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get()) ++n;
    return n;
}

// Walks a pointer to the owning slot, so an empty list and a non-empty tail are handled by the
// same assignment; the cost grows with the participant count.
void Encounter::appendParticipant(Formation* formation, const GameTime& joined) {
    std::unique_ptr<EncounterParticipant>* slot = &firstParticipant;
    while (*slot) slot = &(*slot)->next;
    *slot = std::make_unique<EncounterParticipant>();
    (*slot)->formation = formation;
    (*slot)->joined = joined;
}

// Front insertion leaves gathered participants in reverse order of joining, so the latest joined
// comes first in every later walk.
void Encounter::addParticipant(Formation* formation, const GameTime& joined) {
    auto p = std::make_unique<EncounterParticipant>();
    p->formation = formation;
    p->joined = joined;
    p->next = std::move(firstParticipant);
    firstParticipant = std::move(p);
}

Formation* Encounter::leadParticipant(uint8_t side) const {
    Formation* lead = nullptr;
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get()) {
        Formation* f = p->formation;
        // The strict comparison keeps the earlier record on a tie; records with a null formation
        // are skipped.
        if (f && f->side() == side && (!lead || f->level < lead->level)) lead = f;
    }
    return lead;
}

int32_t Encounter::sideStrength(uint8_t side) const {
    int64_t men = 0;
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get()) {
        if (!p->formation || p->formation->side() != side) continue;
        // Each participant gets a fresh summary, with the filter set before it is cleared and
        // filled.
        StrengthSummary summary;
        summary.setFilter(1, 0);
        summary.clear();
        p->formation->strengthSummary(summary);
        men += summary.men;
    }
    // Sums in 64 bits and clamps, so many large participants give INT32_MAX instead of wrapping.
    return men > INT32_MAX ? INT32_MAX : int32_t(men);
}

bool Encounter::sideCanTakeTheField(uint8_t side) const {
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get())
        if (p->formation && p->formation->side() == side && p->formation->canTakeTheField()) return true;
    return false;
}

uint8_t Encounter::sidesPresent() const {
    uint8_t sides = 0;
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get())
        if (p->formation) sides |= p->formation->side();
    return sides;
}

bool Encounter::hasParticipant(const Formation* formation) const {
    for (const EncounterParticipant* p = firstParticipant.get(); p; p = p->next.get())
        if (p->formation == formation) return true;
    return false;
}

// --- EncounterList ---------------------------------------------------------------------------

EncounterList::~EncounterList() { clear(); }

// tail_ is reset so a later append starts a new head instead of writing through a freed node.
void EncounterList::clear() {
    freeChain(head_);
    tail_ = nullptr;
}

int EncounterList::count() const {
    int n = 0;
    for (const Encounter* e = head_.get(); e; e = e->next.get()) ++n;
    return n;
}

Encounter* EncounterList::append(std::unique_ptr<Encounter> encounter) {
    // Drops any chain the node still carried, so the list always ends in a null next.
    encounter->next.reset();
    // The raw pointer is taken before the move empties encounter; it stays valid while the list
    // owns the node.
    Encounter* raw = encounter.get();
    if (tail_)
        tail_->next = std::move(encounter);
    else
        head_ = std::move(encounter);
    tail_ = raw;
    return raw;
}

Encounter* EncounterList::findOrCreate(const SideList& sides, const MapPoint& point, const GameTime& when,
                                       uint8_t kind) {
    Encounter* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (Encounter* e = head_.get(); e; e = e->next.get()) {
        const int32_t d = campaignDistance(e->point, point);
        // The strict comparison keeps the first encounter among equal distances.
        if (mergesIntoEncounter(d) && (!nearest || d < nearestDistance)) {
            nearest = e;
            nearestDistance = d;
        }
    }
    // A found encounter is returned untouched: its time and kind stay, and no brigades are
    // gathered.
    if (nearest) return nearest;

    Encounter* e = append(std::make_unique<Encounter>(point, when, kind));
    for (Formation* root = sides.first; root; root = root->nextSibling)
        forEachBrigade(root, [&](Formation* brigade) {
            // Once a group is added below, brigades marked through it are skipped, so the same
            // group is not added twice.
            if (isEngaged(brigade)) return;
            Formation* group = brigade->independentAncestor();
            if (group->currentOrder.category() == 2) return;
            // The distance is taken from the brigade's own position, not its group's.
            if (!takesPartInEncounter(campaignDistance(brigade->position, point))) return;
            if (keptOut(group, e)) return;
            e->addParticipant(group, when);
            markEngaged(group);
        });
    return e;
}

void EncounterList::joinNearby(Formation* brigade, const GameTime& now) {
    for (Encounter* e = head_.get(); e; e = e->next.get()) {
        // The radius is measured from the moving brigade's position; the function returns at the
        // first encounter in range even when nothing is added.
        if (!movedIntoEncounter(campaignDistance(e->point, brigade->position))) continue;
        Formation* group = brigade->independentAncestor();
        if (!keptOut(group, e) && !e->hasParticipant(group)) {
            e->addParticipant(group, now);
            markEngaged(group);
        }
        return;
    }
}

bool EncounterList::inBattleElsewhere(const Formation* formation, const Encounter* except) const {
    for (const Encounter* e = head_.get(); e; e = e->next.get())
        if (e != except && e->kind == EncounterBattle && e->hasParticipant(formation)) return true;
    return false;
}

bool EncounterList::keptOut(const Formation* group, const Encounter* joining) const {
    // An unengaged group is never kept out; an engaged one that is not the garrison its place
    // names always is.
    if (!isEngaged(group)) return false;
    // A garrison carries the mark from entering its place again at each arrival, not from a
    // battle: only a battle of its own elsewhere keeps it out.
    const bool garrison = group->attachment == AttachedGarrison && group->place && group->place->garrison == group;
    return !garrison || inBattleElsewhere(group, joining);
}

std::unique_ptr<Encounter> EncounterList::popEncounter() {
    while (head_) {
        std::unique_ptr<Encounter> e = std::move(head_);
        head_ = std::move(e->next);
        // tail_ is cleared when the list empties, so append never links onto a detached node.
        if (!head_) tail_ = nullptr;
        // An encounter without both sides is destroyed when e goes out of scope at the next pass;
        // the returned one carries no chain, since its next was moved out.
        if (e->sidesPresent() == 3) return e;
    }
    return nullptr;
}

// --- marks and makers ------------------------------------------------------------------------

void markEngaged(Formation* formation) {
    formation->flags2 |= FormationEngaged;
    // Recursion stops at independent children, which keep their own mark.
    for (Formation* c = formation->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) markEngaged(c);
}

bool isEngaged(const Formation* formation) { return formation->flags2 & FormationEngaged; }

Encounter* encounterAtCity(CampaignWorld& world, Facility* place, Formation* formation, uint8_t kind,
                           const GameTime& now) {
    Formation* group = formation->independentAncestor();
    Encounter* e = world.encounters.findOrCreate(world.sides, midpoint(place->position, group->position), now, kind);
    // A new encounter's sweep may already have added and marked the group, so the mark check also
    // keeps it from being added twice.
    if (!isEngaged(group)) {
        e->addParticipant(group, now);
        markEngaged(group);
    }
    // The garrison defends its place.
    Formation* garrison = place->garrison;
    // The participant check avoids a duplicate when the sweep already gathered the garrison.
    if (garrison && !e->hasParticipant(garrison) && !world.encounters.keptOut(garrison, e)) {
        e->addParticipant(garrison, now);
        markEngaged(garrison);
    }
    return e;
}

Encounter* encounterBetween(CampaignWorld& world, Formation* a, Formation* b, const GameTime& now) {
    // Neither formation is added here, so a found encounter gains nothing from this call.
    const MapPoint at = midpoint(a->independentAncestor()->position, b->independentAncestor()->position);
    return world.encounters.findOrCreate(world.sides, at, now, EncounterBattle);
}

namespace {

// The independent formations below an army, found through the marks of their ancestors.
void addIndependentBelow(Encounter& e, Formation* formation) {
    // Subtrees without an independent descendant are pruned without being walked.
    if (!formation->hasIndependentDescendant()) return;
    for (Formation* c = formation->firstChild; c; c = c->nextSibling) {
        if (c->level > LevelBrigade) continue;
        if (c->isIndependent()) {
            e.addParticipant(c, GameTime());
            markEngaged(c);
        }
        // Descends into every brigade-or-higher child, independent ones included, so nested
        // independent formations are found too.
        addIndependentBelow(e, c);
    }
}

} // namespace

std::unique_ptr<Encounter> makeEncounterFromSides(const SideList& sides) {
    auto e = std::make_unique<Encounter>();
    for (Formation* root = sides.first; root; root = root->nextSibling)
        for (Formation* army = root->firstChild; army; army = army->nextSibling) {
            // Armies are added without checking the mark; with front insertion the last army added
            // comes first.
            e->addParticipant(army, GameTime());
            markEngaged(army);
            addIndependentBelow(*e, army);
        }
    return e;
}
