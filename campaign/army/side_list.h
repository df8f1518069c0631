// The side roots of all sides of a campaign or a stand-alone battle, and the operations that
// change the shape of the trees: moving formations under new parents (building the missing
// echelons and filling vacancies on the way), giving generals commands, the pools of
// unassigned regiments and generals, merging regiments, new formations, and the daily merging
// of weak regiments and pruning of empty formations. Both machines of a linked game run them on
// equal trees in the same order, so every choice, the generated generals included, comes out
// the same on both.
#pragma once
#include <cstdint>
#include <functional>

#include "campaign/army/formation_classes.h"

class SideList {
public:
    SideList() = default;
    // Deletes every tree.
    ~SideList();
    SideList(const SideList&) = delete;
    SideList& operator=(const SideList&) = delete;

    // The root of that side, null when none.
    SideRoot* find(uint8_t side) const;
    // Adds a root at the end; the list owns it.
    void append(SideRoot* root);
    // Deletes a sibling chain with every subtree.
    static void deleteTree(Formation* first);

    // Moves a formation under a new parent (none: out of every tree), building missing
    // echelons (a new army takes the name), deleting emptied old parents and filling command
    // vacancies.
    void transferUnit(Formation* unit, Formation* newParent, const char* name = nullptr);
    // Gives the general the formation (none: the side's unassigned generals, marked today);
    // the commander he replaces goes to the pool. A general owned by no formation and no pool
    // is left alone; one the full pool cannot take retires, and onRetired is told.
    void assignGeneral(General* general, Formation* formation);
    // The same for a general that nobody holds yet.
    void assignGeneral(std::unique_ptr<General> general, Formation* formation);
    // The regiment leaves its tree for its side's unassigned units, separated until tomorrow;
    // nothing when the pool is full.
    void detachToUnassigned(Formation* regiment);
    // The first regiment's men and qualities go into the second; the first is deleted.
    void mergeRegiments(Formation* from, Formation* into);
    // A new formation under the parent at the point, with the general and name when given.
    Formation* createSubordinate(Formation* parent, MapPoint point, General* general, const char* name);

    // The start of every campaign day: city marks cleared, weak regiments merged, empty
    // formations pruned, the pools' day marks cleared.
    void startOfDayUpkeep();
    // Weak regiments merged until none is left, then pruning.
    void reorganise();
    // Deletes armies, corps, divisions and brigades without children until none is left.
    void pruneEmptyFormations();

    // The battle units of every tree are deleted.
    void deleteBattleUnits();
    void linksToIndices(const PlaceTable& places);
    void linksFromIndices(const PlaceTable& places);

    SideRoot* first = nullptr;
    // Told of each formation the rules delete (a merged regiment, an emptied parent, and every
    // formation below it) before it goes, so that what carries it can let it go.
    std::function<void(Formation*)> onDelete;
    // Told of each general who retires because his side's pool is full, before he goes.
    std::function<void(const General&)> onRetired;

private:
    std::unique_ptr<General> takeGeneral(General* general);
    void fillVacancies(Formation* from, Formation* unit);
    std::unique_ptr<General> generateGeneral(uint8_t side);
    bool mergeFirstWeakRegiment();
    void deleteFormation(Formation* formation);
    void tellDeleted(Formation* chain);
};

// The depth-first successor of a formation, over every side, that has a battle unit: the walk
// goes down while the level is below deepest, and climbs no higher than level highest.
Formation* nextFormationInTree(const SideList& sides, Formation* current, uint8_t deepest, uint8_t highest);

// --- references ------------------------------------------------------------------------------
// A formation in a tree: bit 0 the side (set for side 2), then one 5-bit group per level below
// the root, the army's lowest, each the 1-based place among the parent's children. An
// unassigned regiment: 0x80000000 (side 1) or 0xC0000000 (side 2) plus its index in the pool.
constexpr uint32_t NoReference = 0xFFFFFFFF;
constexpr uint32_t UnassignedSide1 = 0x80000000;
constexpr uint32_t UnassignedSide2 = 0xC0000000;
constexpr int MaxReferencedChildren = 31;

// NoReference for null, and for a formation that no reference can name (outside every tree
// and pool, or below a parent with more than 31 children).
uint32_t encodeUnitRef(const SideList& sides, const Formation* formation);
// Null for NoReference and for any reference that names nothing.
Formation* decodeUnitRef(const SideList& sides, uint32_t reference);
// A general by the formation it commands, or by its place among its side's unassigned
// generals. A general commanding a formation outside the trees has no reference.
uint32_t encodeGeneralRef(const SideList& sides, const General* general);
General* decodeGeneralRef(const SideList& sides, uint32_t reference);
// The side a reference names (1 or 2), 0 for NoReference.
uint8_t referenceSide(uint32_t reference);

// A digest of every tree and pool: levels, links, orders, flags, positions, men, names and
// generals, but not the spotted marks, which are each player's own. Two machines in step have
// equal digests.
uint64_t sideListHash(const SideList& sides);
