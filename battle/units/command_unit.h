// The battle units of armies, corps and divisions (command units) and of brigades. A command
// goes where its subordinates are and passes its orders down; a brigade stands at the middle
// of its regiments and places them in a line beside one another, each beside its guide.
#pragma once
#include <cstdint>

#include "battle/units/formation_unit.h"

class CommandUnit : public FormationUnit {
public:
    CommandUnit(Formation& formation, BattleState& battle) : FormationUnit(formation, battle) {}
    ~CommandUnit() override { leaveView(); }

    bool advanceTo(const GameTime& now) override;
    // Armies, corps and divisions give every dependent child the same order at the child's own
    // place: the point is moved by the child's offset from this unit.
    void setOrder(const BattleOrder& order) override;
    void footprint(int32_t& frontage, int32_t& depth) const override;
    // The command's flag and, close up, its mounted commander.
    void drawIn(const UnitView& view) override;
    void releaseSprites() override;

    SpriteItem flagItem;
    SpriteItem commanderItem;

protected:
    // The new-order mark goes once no dependent child still carries it; then an independent
    // command of the planner's side is planned anew.
    void completeOrder();
    // A command farther from its parent than the leash becomes independent, and joins again
    // once back within it.
    void keepLeash();
    // The command's march speed for its order on its ground.
    int32_t marchSpeed() const;
    // Copies the parent unit's order while this unit has strayed from it.
    void followStrayedParent();
    // Sends every dependent child back to the parent while this unit has strayed.
    void recallChild(FormationUnit& child);
};

class RegimentUnit;

class BrigadeUnit : public CommandUnit {
public:
    BrigadeUnit(Formation& formation, BattleState& battle) : CommandUnit(formation, battle) {}

    bool advanceTo(const GameTime& now) override;
    void placeAt(MapPoint point) override;
    // Takes the order and arranges the regiments to follow it.
    void setOrder(const BattleOrder& order) override;
    void digest(Digest& d) const override;

    // Gives at most six dependent regiments (artillery, then infantry, then cavalry) the
    // brigade's order and a guide and flank by the pattern of the mix; with immediate they are
    // laid out and stood in their slots at once.
    void arrange(bool immediate);
    // Every live regiment onto the brigade, then arranged at once.
    void placeRegiments();

    // The box of the regiments' positions, kept while the unit update runs: made afresh at its
    // start and widened by every regiment's move; the contact grid knows it by the brigade's
    // number there.
    void refreshBox(uint32_t gridIndex);
    void widenBox(MapPoint p);
    // No regiment of the brigade is nearer to the point than this (0 when the box is not kept).
    int32_t boxDistance(MapPoint p) const;
    // Its number in the contact grid of this unit update; NoIndex when it has none.
    uint32_t gridIndex() const;
    // While the box is kept: no regiment of the brigade reaches farther than reachBound (its
    // fire range or any close distance), and no block of theirs extends farther from its centre
    // than extentBound (the bound grows as a block does, never shrinks in the update); 0 both
    // when the box is not kept. A regiment's new block calls noteFootprint.
    int32_t reachBound() const;
    int32_t extentBound() const;
    void noteFootprint(const RegimentUnit& regiment);

    uint8_t mirror = 0;  // exchanges the two flanks

private:
    int32_t minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1;
    uint32_t boxCycle_ = 0;
    uint32_t gridIndex_ = 0;
    int32_t reachBound_ = 0, extentBound_ = 0;
};

// The unit update's scan aid made ready, once an update: the grid of the brigades and their
// boxes from where their regiments stand now (a box then widens with every move).
void prepareScanAid(BattleState& battle);

// The brigade unit of a regiment, null when its brigade has none.
BrigadeUnit* brigadeUnitOf(const Formation& regiment);
