// The battle units of regiments: they march in their slot of the brigade's line, change
// between line and column, turn, reload and fire, and take their losses. Infantry and cavalry
// are troop units (cavalry mounts to move and may dismount to fight); artillery is a battery
// (it limbers to move and unlimbers to fire).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/units/formation_unit.h"
#include "battle/units/unit_marker.h"
#include "campaign/army/formation_classes.h"

// RegimentUnit::combat
constexpr uint8_t CombatTravel = 0x01;        // cavalry mounts, artillery limbers
constexpr uint8_t CombatDeploy = 0x02;        // cavalry dismounts, artillery unlimbers
constexpr uint8_t CombatMounted = 0x04;       // mounted cavalry or limbered artillery
constexpr uint8_t CombatApproachTest = 0x08;  // the two morale tests of the current approach
constexpr uint8_t CombatCloseTest = 0x10;
constexpr uint8_t CombatMoving = 0x20;        // the last advance did not reach its goal
constexpr uint8_t CombatOutOfReach = 0x80;    // withdrawing beyond the stop distance

// RegimentUnit::engagement
constexpr uint8_t EngagementNone = 0;
constexpr uint8_t EngagementFiring = 1;
constexpr uint8_t EngagementClose = 3;

constexpr uint16_t ReloadFull = 256;

// Figure blocks are at most this many files and ranks.
constexpr int MaxFigureRow = 255;

// Reload rates by arm and class (the march speeds are the campaign's table).
extern const uint8_t reloadRate[3][4];

class RegimentUnit : public FormationUnit {
public:
    ~RegimentUnit() override { leaveView(); }
    void releaseSprites() override;
    bool advanceTo(const GameTime& now) override;
    // The order's point; the type through changeOrderType; the ordered facing from the heading;
    // withdrawals test morale at once.
    void setOrder(const BattleOrder& order) override;
    void footprint(int32_t& frontage, int32_t& depth) const override;
    void digest(Digest& d) const override;
    // A loaded unit starts its regiment fields afresh, in the shape it was saved in.
    void restore(const BattleUnitRecord& saved) override;

    // Cavalry on foot and unlimbered artillery may fire.
    virtual bool readyToFire() const = 0;

    // The figure block for the men present and the wanted shape: at once, or a file a pass.
    void layoutFigures(bool immediate);
    // Changes to the wanted shape and toward the wanted facing: a quarter or half turn at once
    // for a wide turn, then at its rate for dt hundredths; the block follows its men a file at
    // a time.
    void faceToward(uint16_t wanted, uint32_t dt);
    // Where the regiment's slot lies: beside or behind its guide, or, for the guide, its order
    // point (kept within reach of its brigade). True when it should only creep there.
    bool slotTarget(MapPoint& point);

    Regiment& regiment() const { return static_cast<Regiment&>(formation); }
    uint8_t arm() const { return armOf_; }
    uint8_t kind() const { return kindOf_; }
    int32_t menPerFigure() const { return arm() == ArmCavalry ? 28 : 50; }
    bool canDismount() const { return arm() == ArmCavalry && kind() >= 2; }
    bool isMounted() const { return combat & CombatMounted; }
    bool isMoving() const { return combat & CombatMoving; }

    // The enemy regiment engaged, or null. Every change goes through setTarget, which keeps the
    // enemy's list of who has engaged it.
    Formation* target() const { return target_; }
    void setTarget(Formation* enemy);
    // Enemies that engaged this regiment (some may since have let go or lost their unit): the
    // contact scan needs every one that still has.
    const std::vector<Formation*>& engagedBy() const { return engagedBy_; }
    // Both as a saved battle kept them, the lists of the other regiments being restored too.
    void restoreEngagement(Formation* target, std::vector<Formation*> engagedBy) {
        target_ = target;
        engagedBy_ = std::move(engagedBy);
    }

    SpriteItem smokeItem;             // the view's
    UnitMarker marker;                // the view's: the far mark
    uint8_t smokeFrame = 0;           // the view's
    uint32_t smokeTick = 0;           // the view's: the game tick the smoke last moved on
    uint8_t smokeDue = 0;             // the view's: a volley fired since the view last drew the regiment
    bool volleyToShow() const { return (fired & 1) || smokeDue; }
    uint32_t nextFiringSound = 0;     // a game tick; this machine's own
    uint8_t figureRemainder = 0;      // losses not yet shown as a fallen figure
    uint8_t combat = 0;
    uint8_t ranks = 0;
    uint8_t files = 0;
    uint16_t orderedFacing = 0;       // kept by a withdrawal of type 6 at a halt
    uint8_t wantedShape = ShapeLine;
    int32_t targetDistance = 0;
    uint8_t engagement = EngagementNone;
    uint8_t fired = 0;                // bit 0: fired in this advance
    int32_t distanceWalked = 0;
    uint16_t reload = 0;              // a volley at 256
    uint16_t meleeUntil = 0;          // minute of the day the close combat ends

protected:
    RegimentUnit(Regiment& regiment, BattleState& battle);
    tile::Arm groundArm() const override { return tile::Arm(arm()); }
    // After an advance that did something: mounting and limbering.
    virtual void afterAdvance(bool moved) {}

private:
    // One advance's work; false for a pass of a routed regiment, which does nothing else.
    bool march(uint32_t dt, bool& moved);
    void retreat(uint32_t dt);
    void reloadAndFire(uint32_t dt);

    uint8_t armOf_;
    uint8_t kindOf_;
    Formation* target_ = nullptr;
    std::vector<Formation*> engagedBy_;
};

class TroopUnit : public RegimentUnit {
public:
    TroopUnit(Regiment& regiment, BattleState& battle);
    ~TroopUnit() override { leaveView(); }
    bool readyToFire() const override { return !(arm() == ArmCavalry && isMounted()); }
    // The block of figures in its ranks and files, smoke over the front rank while it fires;
    // from afar a mark a figure.
    void drawIn(const UnitView& view) override;
    void releaseSprites() override;

    SpriteItem figureItem;            // the view's

protected:
    void afterAdvance(bool moved) override;
};

class BatteryUnit : public RegimentUnit {
public:
    BatteryUnit(Regiment& regiment, BattleState& battle) : RegimentUnit(regiment, battle) {}
    ~BatteryUnit() override { leaveView(); }
    bool readyToFire() const override { return !isMounted(); }
    // Each gun a group: gun and limber with two teams, or the gun in action with its team
    // behind, its crew and its smoke; from afar a mark a gun.
    void drawIn(const UnitView& view) override;
    void releaseSprites() override;

    // The view's: gun or gun and limber, horses, crew.
    SpriteItem gunItem, horseItem, crewItem;

protected:
    void afterAdvance(bool moved) override;
};

// The regiment's battle unit, null when it has none (or the formation is no regiment).
inline RegimentUnit* regimentUnitOf(const Formation* f) {
    return f && f->level == LevelRegiment && f->battleUnit ? static_cast<RegimentUnit*>(f->battleUnit.get()) : nullptr;
}
