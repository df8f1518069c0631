/*
 * Keeps, for each of the two sides, a coarse grid of the cells its brigades' boxes cover, so that
 * a contact scan asks only the brigades near a point. start lists every brigade with a battle
 * unit, and every command above it, from the side trees. cover then records each brigade's box,
 * and each query is a call to begin, any calls to also, then found. Boxes too large for the grid,
 * and boxes not yet covered, stay in a loose list for each side and are checked one by one. Query
 * numbers mark the brigades already measured or taken, so none is looked at or returned twice in
 * one query.
 */
#include "battle/state/contact_grid.h"

#include <algorithm>

#include "campaign/army/formation.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"

namespace {

int sideSlot(uint8_t sideNumber) { return sideNumber == 1 ? 0 : sideNumber == 2 ? 1 : -1; }

} // namespace

// Adding Cells / 2 puts the origin in the middle cell, and points beyond the grid clamp to its
// edge cells.
int ContactGrid::cellOf(int32_t v) { return std::clamp((v >> CellShift) + Cells / 2, 0, Cells - 1); }

bool ContactGrid::start(const SideList& sides) {
    brigades_.clear();
    commands_.clear();
    for (int side = 0; side < 2; ++side) {
        // Only the cells listed in used_ are emptied, so a rebuild costs the cells in use rather
        // than the whole grid.
        for (uint16_t c : used_[size_t(side)]) cells_[size_t(side)][c].clear();
        used_[size_t(side)].clear();
        loose_[size_t(side)].clear();
    }
    usable_ = true;
    bool seen[2] = {false, false};
    // Depth first in the children's order, each with the command it lies under.
    struct Visit {
        Formation* formation;
        uint32_t command;
    };
    std::vector<Visit> stack;
    auto pushChildren = [&](Formation* parent, uint32_t command) {
        const size_t mark = stack.size();
        for (Formation* c = parent->firstChild; c; c = c->nextSibling) stack.push_back({c, command});
        // The new children are reversed so that the stack pops them in their list order.
        std::reverse(stack.begin() + long(mark), stack.end());
    };
    for (Formation* root = sides.first; root; root = root->nextSibling) {
        int slot = sideSlot(static_cast<const SideRoot*>(root)->sideNumber);
        // Still numbered, so every brigade keeps its box; the scans walk the trees instead.
        if (slot < 0 || seen[slot]) {
            usable_ = false;
            slot = 0;
        }
        seen[slot] = true;
        pushChildren(root, NoIndex);
        while (!stack.empty()) {
            const Visit v = stack.back();
            stack.pop_back();
            Formation* f = v.formation;
            // Only brigades with a battle unit are listed, each starting in the loose list. A
            // brigade's own children are never pushed, and formations of a level beyond brigade
            // met under a command are skipped.
            if (f->level == LevelBrigade) {
                if (f->battleUnit) {
                    brigades_.push_back({f, v.command, 0, 0, uint8_t(slot), 0, 0, -1, -1, false, 0, 0, -1, -1});
                    loose_[size_t(slot)].push_back(uint32_t(brigades_.size() - 1));
                }
            } else if (f->level < LevelBrigade) {
                commands_.push_back({f, v.command, 0, false});
                // The children carry this command's index, so each entry knows the nearest command
                // above it.
                pushChildren(f, uint32_t(commands_.size() - 1));
            }
        }
    }
    return usable_;
}

void ContactGrid::cover(uint32_t index, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    // A bad index or an inverted box changes nothing.
    if (index >= brigades_.size() || maxX < minX || maxY < minY) return;
    Brigade& b = brigades_[index];
    // The exact box is always stored, even for a wide brigade, because within() measures from it.
    b.minX = minX, b.minY = minY, b.maxX = maxX, b.maxY = maxY;
    if (b.wide) return;
    const int x0 = cellOf(minX), y0 = cellOf(minY), x1 = cellOf(maxX), y1 = cellOf(maxY);
    const bool any = b.x1 >= b.x0;
    // A cell box only grows, so a box that already covers the new cells needs no work.
    if (any && x0 >= b.x0 && y0 >= b.y0 && x1 <= b.x1 && y1 <= b.y1) return;
    const int ux0 = any ? std::min<int>(b.x0, x0) : x0, uy0 = any ? std::min<int>(b.y0, y0) : y0;
    const int ux1 = any ? std::max<int>(b.x1, x1) : x1, uy1 = any ? std::max<int>(b.y1, y1) : y1;
    // Example: old cells x 3..4, y 5 and new cells x 4..5, y 5..6 give a union of 3..5 by 5..6,
    // which is 6 cells; it stays in the cells if MostCells allows that many.
    if ((ux1 - ux0 + 1) * (uy1 - uy0 + 1) > MostCells) {
        // Still in the loose list when its box was empty; else it goes there now.
        if (any) loose_[b.side].push_back(index);
        b.wide = true;
        return;
    }
    // Only cells outside the old cell box get the index, so no cell lists a brigade twice; in the
    // example these are (5,5), (4,6) and (5,6).
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!(any && x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1)) {
                std::vector<uint32_t>& c = cell(b.side, x, y);
                // A cell's first entry records that cell for the next start to empty.
                if (c.empty()) used_[b.side].push_back(uint16_t(y * Cells + x));
                c.push_back(index);
            }
    b.x0 = int8_t(ux0), b.y0 = int8_t(uy0), b.x1 = int8_t(ux1), b.y1 = int8_t(uy1);
}

void ContactGrid::begin(uint8_t side, int32_t x, int32_t y, int32_t reach) {
    found_.clear();
    // With an unusable grid, or a side other than 1 or 2, the query finds nothing and found()
    // stays empty.
    slot_ = usable_ ? sideSlot(side) : -1;
    if (slot_ < 0) return;
    // A mark equals query_ only when it was set in this query, so the increment clears every mark
    // at once.
    if (++query_ == 0) {
        // The count went round: no old mark may look new.
        for (Brigade& b : brigades_) b.seen = b.taken = 0;
        for (Command& c : commands_) c.asked = 0;
        query_ = 1;
    }
    // The reach rectangle is worked out in 64 bits and clamped, so a point near the int32 limits
    // cannot overflow.
    const int64_t r = reach;
    const int x0 = cellOf(int32_t(std::max<int64_t>(int64_t(x) - r, INT32_MIN)));
    const int x1 = cellOf(int32_t(std::min<int64_t>(int64_t(x) + r, INT32_MAX)));
    const int y0 = cellOf(int32_t(std::max<int64_t>(int64_t(y) - r, INT32_MIN)));
    const int y1 = cellOf(int32_t(std::min<int64_t>(int64_t(y) + r, INT32_MAX)));
    // Nearer than the reach to some point of the box: the same measure as the brigade's own.
    auto within = [&](const Brigade& b) {
        const int64_t dx = std::max<int64_t>({0, int64_t(b.minX) - x, int64_t(x) - b.maxX});
        const int64_t dy = std::max<int64_t>({0, int64_t(b.minY) - y, int64_t(y) - b.maxY});
        // An octagonal distance: dx 300 and dy 100 give 300 + 50 = 350, and a box containing the
        // point gives 0.
        return (dx > dy ? dx + dy / 2 : dy + dx / 2) < r;
    };
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            for (uint32_t i : cell(slot_, cx, cy)) {
                Brigade& b = brigades_[i];
                // A brigade listed in several cells is measured once per query.
                if (b.seen == query_) continue;
                b.seen = query_;
                if (within(b)) also(i);
            }
    // The wide boxes by their distance, the empty ones always. A brigade whose box was empty
    // when the list was made may be in cells now; the list is made again when most of it is.
    std::vector<uint32_t>& loose = loose_[size_t(slot_)];
    auto inCells = [this](uint32_t i) { return !brigades_[i].wide && brigades_[i].x1 >= brigades_[i].x0; };
    size_t stillLoose = 0;
    for (uint32_t i : loose) {
        const Brigade& b = brigades_[i];
        if (inCells(i)) continue;
        ++stillLoose;
        if (b.maxX < b.minX || within(b)) also(i);
    }
    // Example: 10 loose entries with 4 still outside the cells give 8 < 10, so the 6 now in cells
    // are erased.
    if (stillLoose * 2 < loose.size()) loose.erase(std::remove_if(loose.begin(), loose.end(), inCells), loose.end());
}

void ContactGrid::also(uint32_t index) {
    if (slot_ < 0 || index >= brigades_.size()) return;
    Brigade& b = brigades_[index];
    // Only brigades of the queried side are taken, and each one only once per query.
    if (b.taken == query_ || b.side != slot_) return;
    b.taken = query_;
    found_.push_back(index);
}

const std::vector<uint32_t>& ContactGrid::found() {
    // Sorting by index gives the depth-first order of start, whatever order the cells were scanned
    // in.
    std::sort(found_.begin(), found_.end());
    return found_;
}
