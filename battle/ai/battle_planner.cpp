/*
 * Holds the planner's two tables and its bookkeeping: lending independent commands to the top
 * command and taking them back, bounds-checked access to commands and replan times, and a side's
 * strength and facing. reattachIndependents records each move in lent_. putLentBack replays the
 * records from the last, lendAgain from the first, and putBack_ tells which shape the tree has, so
 * repeating either call does nothing. The destructor calls returnLentCommands, which puts
 * everything back and drops the records.
 */
#include "battle/ai/battle_planner.h"

#include "battle/ai/planner_grid.h"
#include "battle/game/battle_game.h"
#include "battle/units/battle_geometry.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/combat_strength.h"
#include "framework/core/error.h"
#include "shell/options/game_options.h"

using namespace planner;

// Rows are postures 0-12 and columns a command's place. Places 6 and beyond have no column and get
// computed offsets wherever the table is read.
const uint8_t plannerSlots[13][6] = {
    {4, 3, 2, 1, 5, 6}, {2, 4, 3, 1, 5, 6}, {1, 4, 3, 2, 6, 5}, {2, 1, 4, 3, 6, 5}, {2, 3, 4, 1, 5, 6},
    {1, 3, 4, 2, 5, 6}, {4, 3, 1, 2, 6, 5}, {4, 3, 1, 2, 6, 5}, {4, 3, 1, 5, 2, 6}, {4, 3, 1, 2, 6, 5},
    {3, 4, 2, 1, 5, 6}, {3, 4, 2, 1, 5, 6}, {3, 4, 2, 1, 5, 6},
};

// Read only through posturePair, which takes each 12-byte row as two halves of three pairs.
const uint8_t plannerPostureBytes[2 + 9 * 12] = {
    0, 3,  // read only as the pair before the first row
    1, 1, 2, 4,  2, 4,  2, 6,  1, 8,  1, 1,
    2, 4, 2, 6,  1, 6,  1, 8,  1, 9,  1, 0,
    1, 1, 3, 4,  2, 1,  2, 4,  3, 6,  1, 4,
    2, 6, 1, 8,  1, 6,  1, 8,  1, 9,  1, 6,
    1, 7, 1, 8,  1, 7,  1, 8,  1, 9,  1, 6,
    1, 7, 1, 8,  1, 7,  1, 8,  1, 9,  1, 7,
    1, 8, 1, 9,  1, 8,  1, 9,  1, 10, 1, 8,
    1, 9, 1, 10, 1, 9,  1, 10, 1, 11, 1, 9,
    1, 10, 1, 11, 1, 10, 1, 11, 1, 12, 1, 2,
};

BattlePlanner::BattlePlanner(BattleState& battle) : battle_(battle) {}

BattlePlanner::~BattlePlanner() { returnLentCommands(); }

namespace {

// The tree's links alone: no flag, order or mark of the campaign changes.
void unlink(Formation* f) {
    // The chain is singly linked, so the predecessor is found by walking from firstChild. A
    // formation without a parent is left untouched.
    Formation* p = f->parent;
    if (!p) return;
    if (p->firstChild == f) {
        p->firstChild = f->nextSibling;
    } else {
        Formation* before = p->firstChild;
        while (before && before->nextSibling != f) before = before->nextSibling;
        if (before) before->nextSibling = f->nextSibling;
    }
    f->nextSibling = nullptr;
    f->parent = nullptr;
    --p->childCount;
}

// Makes f the index-th child, counting from 0. An index of 0 or less, or an empty chain, puts it
// first; an index past the end appends it, because the walk stops at the last sibling. Example:
// children A, B, C and index 2: the walk stops at B, giving A, B, f, C.
void linkAt(Formation* parent, Formation* f, int index) {
    f->parent = parent;
    if (index <= 0 || !parent->firstChild) {
        f->nextSibling = parent->firstChild;
        parent->firstChild = f;
    } else {
        Formation* before = parent->firstChild;
        for (int i = 1; i < index && before->nextSibling; ++i) before = before->nextSibling;
        f->nextSibling = before->nextSibling;
        before->nextSibling = f;
    }
    ++parent->childCount;
}

bool isWithin(const Formation* f, const Formation* ancestor) {
    for (; f; f = f->parent)
        if (f == ancestor) return true;
    return false;
}

} // namespace

void BattlePlanner::reattachIndependents() {
    if (!ownRoot || !topCommand) return;
    // Collected first and moved afterwards, so the walk never follows a chain while it is being
    // re-linked.
    std::vector<Formation*> found;
    forEachCommandLevel(ownRoot, [&](Formation* u) {
        if (u->level > LevelArmy && u->battleUnit && (u->flags & FormationIndependent) && u->level > topCommand->level)
            found.push_back(u);
    });
    // The division of the chain of first children below the top command.
    Formation* division = topCommand->firstChild;
    while (division && division->level < LevelDivision) division = division->firstChild;
    if (division && division->level != LevelDivision) division = nullptr;
    for (Formation* u : found) {
        Formation* to = topCommand;
        // Divisions go to the division's parent and brigades into the division. Anything else, or
        // any command when the chain skips division level, goes to the top command.
        if (u->level == LevelDivision && division) to = division->parent;
        else if (u->level == LevelBrigade && division) to = division;
        // Skipped when it is already there, when the target lies inside u (the tree would loop),
        // or when the target is not above u.
        if (!to || to == u->parent || isWithin(to, u) || to->level >= u->level) continue;
        // toIndex is filled in only when the command is put back for a save.
        lent_.push_back({u, u->parent, chainIndex(u->parent->firstChild, u), to, 0});
        unitRef(u).lentFrom = u->parent;
        u->setOwnOrdersInBattle(false);
        u->setIndependentInBattle(false);
        unlink(u);
        linkAt(to, u, to->childCount);
        u->recallSubordinatesInBattle(true);
    }
}

void BattlePlanner::returnLentCommands() {
    // The flag is cleared with the records, so a second call has nothing to move.
    putLentBack();
    lent_.clear();
    putBack_ = false;
}

void BattlePlanner::putLentBack() {
    if (putBack_) return;
    // Last lent first, so each goes back into the tree exactly as it was when it was lent.
    for (auto it = lent_.rbegin(); it != lent_.rend(); ++it) {
        // Recorded with the later-lent commands already gone from the chain, which is the chain
        // lendAgain rebuilds when it reaches this record.
        it->toIndex = chainIndex(it->to->firstChild, it->formation);
        unlink(it->formation);
        linkAt(it->from, it->formation, it->index);
        if (FormationUnit* u = unitOf(it->formation)) u->lentFrom = nullptr;
    }
    putBack_ = true;
}

void BattlePlanner::lendAgain() {
    if (!putBack_) return;
    // First lent first, so each toIndex meets the chain it was recorded against.
    for (Lent& l : lent_) {
        unlink(l.formation);
        linkAt(l.to, l.formation, l.toIndex);
        if (FormationUnit* u = unitOf(l.formation)) u->lentFrom = l.from;
    }
    putBack_ = false;
}

Formation* BattlePlanner::command(int32_t index) const {
    if (index < 0 || size_t(index) >= commands_.size()) throw Error::format("Array out of range (id=%d)", int(index));
    return commands_[size_t(index)];
}

GameTime& BattlePlanner::replanTime(int32_t index) {
    if (index < 0 || size_t(index) >= replanTimes_.size()) throw Error::format("Array out of range (id=%d)", int(index));
    return replanTimes_[size_t(index)];
}

const TerrainLevel& BattlePlanner::grid() const { return battle_.terrain->level(Terrain::levelForZoom(1)); }

GameTime BattlePlanner::now() const { return battle_.clock; }

MapPoint BattlePlanner::destination() const {
    if (!topCommand) return {};
    // Measured from the campaign's site like every battle position: taken as it stands in the
    // campaign it lies far off the field, and the units sent there march off it.
    const MapPoint p = topCommand->destinationOrder.point;
    return {battlegeo::wrapAdd(p.x, -battle_.campaignSite.x), battlegeo::wrapAdd(p.y, -battle_.campaignSite.y)};
}

void BattlePlanner::dueIn(int32_t index, uint32_t centiseconds) {
    GameTime t = now();
    // The due time is the battle clock plus the given hundredths of a second.
    t.add(centiseconds);
    replanTime(index) = t;
}

void BattlePlanner::noReplan(int32_t index) { replanTime(index) = GameTime{}; }

void BattlePlanner::posturePair(int row, int f, int k, uint8_t& base, uint8_t& range) {
    // k = -1 reads the pair just before: the previous half's last, or ahead of the table.
    const int offset = 2 + 12 * row + 6 * f + 2 * k;
    base = plannerPostureBytes[offset];
    range = plannerPostureBytes[offset + 1];
}

int32_t BattlePlanner::sideStrength(uint8_t sideNumber) {
    SideRoot* root = sides ? sides->find(sideNumber) : nullptr;
    if (!root) return 0;
    // Summed in 64 bits and clamped, so large armies cannot overflow the result.
    int64_t sum = 0;
    forEachWalked(root, [&](Formation* f) {
        if (f->battleUnit) sum += combatValue(f);
        if (f->level != LevelBrigade || !f->firstChild) return;
        // The brigade's arm summary: the lowest arm, and within it the highest subtype.
        Brigade* b = static_cast<Brigade*>(f);
        const Regiment* r0 = asRegiment(f->firstChild);
        if (!r0) return;
        uint8_t arm = r0->arm(), kind = r0->kind();
        for (Formation* c = f->firstChild; c; c = c->nextSibling)
            if (const Regiment* r = asRegiment(c)) {
                if (r->arm() < arm) arm = r->arm(), kind = r->kind();
                else if (r->kind() > kind) kind = r->kind();
            }
        // Keeps bits 0, 1 and 7, puts the arm in bits 2-3 and the subtype in bits 4-6. Example:
        // arm 2 and subtype 5 give 0x58 over the kept bits.
        b->state = uint8_t((b->state & 0x83) | ((arm & 3) << 2) | ((kind & 7) << 4));
    });
    return clampToInt32(sum);
}

void BattlePlanner::faceEnemy(uint8_t sideNumber) {
    SideRoot* root = sides ? sides->find(sideNumber) : nullptr;
    if (!root) return;
    // sideNumber ^ 3 swaps sides 1 and 2.
    const MapPoint c = sideCentre(sideNumber ^ 3, nullptr, false);
    forEachCommandLevel(root, [&](Formation* f) {
        if (FormationUnit* u = unitOf(f)) u->facing = uint16_t(fixedAtan2(c.x - u->position.x, c.y - u->position.y));
    });
}

