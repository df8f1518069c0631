// Where the brigades stand while the unit update runs: each side's brigades by the cells of a
// coarse grid that their boxes cover, numbered in the order a walk of the side lists meets them,
// so that a contact scan looks only at the brigades near a regiment and still meets them in
// the order the walk of the whole tree would. Never part of the lockstep: it only passes over
// brigades the scan would pass over anyway.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

class Formation;
class SideList;

class ContactGrid {
public:
    // Cells of 65,536 battle units, 32 a side around the field's centre; points beyond fall in
    // the edge cells, which only adds brigades to look at.
    static constexpr int CellShift = 16;
    static constexpr int Cells = 32;
    static constexpr uint32_t NoIndex = UINT32_MAX;

    // Numbers every brigade that has a battle unit, and the armies, corps and divisions above
    // them, walking the side lists (each side's tree depth first, in its children's order); no
    // cell holds any brigade yet. False (and not `usable`) when the sides are not the two a
    // battle has: then the scans walk the trees.
    bool start(const SideList& sides);
    uint32_t count() const { return uint32_t(brigades_.size()); }
    bool usable() const { return usable_; }
    Formation* brigade(uint32_t index) const { return brigades_[index].brigade; }
    // The brigade's box (inclusive; empty when max < min) is covered by the cells it spans:
    // only the new cells are added when it has grown.
    void cover(uint32_t index, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);

    // A query: the brigades of a side whose boxes lie within `reach` of the point (by the
    // octagonal distance to the box), with those whose boxes are still empty and any added by
    // `also`; then `found` puts them in the walk's order. One query at a time.
    void begin(uint8_t side, int32_t x, int32_t y, int32_t reach);
    void also(uint32_t index);
    const std::vector<uint32_t>& found();
    // Whether every army, corps and division above the brigade lets a walk of its side's tree
    // in, by `enters` asked once a query for each of them.
    template <class Enters>
    bool reached(uint32_t index, Enters&& enters) {
        for (uint32_t c = brigades_[index].command; c != NoIndex; c = commands_[c].parent) {
            Command& k = commands_[c];
            if (k.asked != query_) {
                k.asked = query_;
                k.enters = enters(*k.formation);
            }
            if (!k.enters) return false;
        }
        return true;
    }

private:
    struct Brigade {
        Formation* brigade;
        uint32_t command;      // the army, corps or division above, NoIndex below the side itself
        uint32_t seen;         // the last query that looked at its box
        uint32_t taken;        // the last query that found it
        uint8_t side;          // 0 for side 1, 1 for side 2
        int8_t x0, y0, x1, y1; // the cells covered; x1 < x0 while none
        bool wide;             // a box over too many cells: in no cell, looked at by every query
        int32_t minX, minY, maxX, maxY;
    };
    // A box over more cells than this (regiments far apart) is looked at by every query.
    static constexpr int MostCells = 16;
    struct Command {
        Formation* formation;
        uint32_t parent;
        uint32_t asked;
        bool enters;
    };
    static int cellOf(int32_t v);
    std::vector<uint32_t>& cell(int side, int x, int y) { return cells_[size_t(side)][size_t(y * Cells + x)]; }

    std::vector<Brigade> brigades_;
    std::vector<Command> commands_;
    std::array<std::array<std::vector<uint32_t>, Cells * Cells>, 2> cells_;
    std::array<std::vector<uint32_t>, 2> loose_;   // boxes still empty, and wide ones
    std::array<std::vector<uint16_t>, 2> used_;    // the cells that hold any
    std::vector<uint32_t> found_;
    int slot_ = -1;
    uint32_t query_ = 0;
    bool usable_ = false;
};
