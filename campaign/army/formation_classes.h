// The six classes of the order-of-battle tree, one per level.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/army/formation.h"

// Regiment::type
constexpr uint8_t RegimentArmMask = 0x03;
constexpr uint8_t RegimentClassMask = 0x1C;
constexpr uint8_t RegimentClassShift = 2;
enum RegimentArm : uint8_t { ArmInfantry = 0, ArmCavalry = 1, ArmArtillery = 2 };
constexpr int ArmCount = 3;
constexpr int ClassesPerArm = 4;

inline uint8_t regimentType(uint8_t arm, uint8_t kind) {
    return uint8_t((arm & RegimentArmMask) | ((kind << RegimentClassShift) & RegimentClassMask));
}

// A side keeps at most this many regiments and this many generals outside its tree: a saved
// game counts each pool in a byte.
constexpr int MaxUnassigned = 255;

// The root of one side's tree: its armies are its children. It keeps the side's generals
// without a command and its regiments outside the tree (chained through their next-sibling
// links), both in order of arrival, and owns them.
class SideRoot : public Formation {
public:
    SideRoot();
    ~SideRoot() override;

    uint8_t side() const override { return sideNumber; }
    Formation* createChild(MapPoint point, const char* name) override;
    const char* name(bool longForm) const override { return nullptr; }

    // Appends the general (marks are the caller's business).
    void addUnassignedGeneral(std::unique_ptr<General> general);
    // Takes the general out of the list; null when it is not there.
    std::unique_ptr<General> removeUnassignedGeneral(const General* general);
    // 0-based index in the list, -1 when absent.
    int unassignedGeneralIndex(const General* general) const;
    // Appends the unit at the end of the chain (its next link cleared); the root owns it.
    void addUnassignedUnit(Formation* unit);
    // Unlinks the unit and clears its separated mark and next link; false when it was not here.
    bool removeUnassignedUnit(Formation* unit);
    int unassignedUnitCount() const;
    // Room for one more regiment, and for one more general, outside the tree.
    bool unitPoolFull() const { return unassignedUnitCount() >= MaxUnassigned; }
    bool generalPoolFull() const { return unassignedGenerals.size() >= size_t(MaxUnassigned); }
    // 0-based index in the chain, -1 when absent; the unit at an index, null beyond the chain.
    int unassignedUnitIndex(const Formation* unit) const;
    Formation* unassignedUnitAt(int index) const;
    // The day's marks: the separated mark of every unassigned unit, the unassigned-today mark of
    // every unassigned general.
    void clearSeparatedMarks();

    std::vector<std::unique_ptr<General>> unassignedGenerals;
    Formation* firstUnassigned = nullptr;
    uint8_t sideNumber = 0;  // 1 USA, 2 CSA

protected:
    bool battleUnitKind(BattleUnitKind& kind) const override { return false; }
};

class Army : public Formation {
public:
    Army();
    // The formation's marker on the strategic map (see formation_markers.h).
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    int8_t mapLayer(MapView* view) override;
    Formation* createChild(MapPoint point, const char* name) override;
    const char* name(bool longForm) const override;

    std::string givenName;  // empty: a generated name
};

class Corps : public Formation {
public:
    Corps();
    // The formation's marker on the strategic map (see formation_markers.h).
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    int8_t mapLayer(MapView* view) override;
    Formation* createChild(MapPoint point, const char* name) override;
    const char* name(bool longForm) const override;
};

class Division : public Formation {
public:
    Division();
    // The formation's marker on the strategic map (see formation_markers.h).
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    int8_t mapLayer(MapView* view) override;
    Formation* createChild(MapPoint point, const char* name) override;
    const char* name(bool longForm) const override;
};

// Brigade::state
constexpr uint8_t BrigadeMovedThisHour = 0x01;
constexpr uint8_t BrigadeHaltedFromExhaustion = 0x02;
// The brigade marched in one of the day's hours; the day's end reads it and clears it, so it
// is never set at night (and never saved).
constexpr uint8_t BrigadeMarchedToday = 0x80;

class Brigade : public Formation {
public:
    Brigade();
    // The formation's marker on the strategic map (see formation_markers.h).
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    int8_t mapLayer(MapView* view) override;
    Formation* createChild(MapPoint point, const char* name) override;
    const char* name(bool longForm) const override;

    uint8_t state = 0;

protected:
    bool battleUnitKind(BattleUnitKind& kind) const override {
        kind = BattleUnitKind::Brigade;
        return true;
    }
};

class Regiment : public Formation {
public:
    // No men, fatigue 0, morale and supply 255, infantry of class 1, no name.
    Regiment();
    // The regiment a city raises: at the point, both orders hold on the road there.
    static std::unique_ptr<Regiment> constructAt(MapPoint point, const char* name, uint8_t type);

    void strengthSummary(StrengthSummary& summary) const override;
    uint32_t totalMen() const override { return menPresent; }
    uint32_t attachedMen() const override { return menPresent; }
    const char* name(bool longForm) const override;
    // Counts and qualities from a summary (counts beyond 16 bits are held at 65535).
    void setStrength(const StrengthSummary& summary);

    uint8_t arm() const { return type & RegimentArmMask; }
    uint8_t kind() const { return uint8_t((type & RegimentClassMask) >> RegimentClassShift); }

    uint8_t type = regimentType(ArmInfantry, 1);
    uint16_t menPresent = 0;
    uint16_t menAbsent = 0;
    uint16_t menKilled = 0;  // never decreases
    uint8_t fatigue = 0;
    uint8_t morale = 255;
    uint8_t supply = 255;
    uint8_t quality = 0;     // the fourth quality byte
    std::string regimentName;

protected:
    bool battleUnitKind(BattleUnitKind& kind) const override;
};

// The regiment of a formation, or null.
inline Regiment* asRegiment(Formation* f) {
    return f && f->level == LevelRegiment ? static_cast<Regiment*>(f) : nullptr;
}
inline const Regiment* asRegiment(const Formation* f) {
    return f && f->level == LevelRegiment ? static_cast<const Regiment*>(f) : nullptr;
}
inline SideRoot* asSideRoot(Formation* f) {
    return f && f->level == LevelSide ? static_cast<SideRoot*>(f) : nullptr;
}
