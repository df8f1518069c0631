// What the order of battle needs of the parts of the game that come after it: the tactical
// battle (the battle unit of a formation), the campaign game and the battle (which side list
// the reorganisation messages act on) and the organisation screen (which follows the changes
// its own player made). Each fills its entry when it exists; until then the entries are null
// and the order of battle behaves as in a campaign without those parts.
#pragma once
#include <cstdint>
#include <memory>

#include "campaign/army/orders.h"

class BattleView;
class Formation;
class SideList;

// BattleUnit::flags: the battle copies of a formation's order flags (Formation flags bits 1 to
// 5) and the battle's own marks.
constexpr uint8_t UnitOwnOrders = 0x01;
constexpr uint8_t UnitDescendantOwnOrders = 0x02;
constexpr uint8_t UnitIndependent = 0x04;
constexpr uint8_t UnitDescendantIndependent = 0x08;
constexpr uint8_t UnitSeparated = 0x10;
constexpr uint8_t UnitDestroyed = 0x20;
constexpr uint8_t UnitRouted = 0x40;
constexpr uint8_t UnitSentByPlanner = 0x80;

// What a saved battle keeps of a battle unit beyond its flags, position and order.
struct BattleUnitRecord {
    uint16_t facing = 0;
    uint16_t heading = 0;
    uint8_t control = 0;   // control flags
    uint8_t shape = 1;     // 1 line, 0 column
    uint16_t disengaged = 0;

    friend bool operator==(const BattleUnitRecord&, const BattleUnitRecord&) = default;
};

// A formation's battle unit as the campaign sees it: its flag byte, its position on the
// battlefield and its current battle order. The battle's unit classes derive from it.
class BattleUnit {
public:
    virtual ~BattleUnit() = default;
    BattleUnit(const BattleUnit&) = delete;
    BattleUnit& operator=(const BattleUnit&) = delete;

    // Puts the unit into the battle view.
    virtual void draw(BattleView* view) {}
    // The rest of what a saved battle keeps, and its restoring.
    virtual BattleUnitRecord record() const = 0;
    virtual void restore(const BattleUnitRecord& saved) = 0;

    uint8_t flags = 0;
    MapPoint position;  // battlefield units from its centre
    BattleOrder order;

protected:
    BattleUnit() = default;
};

// The class of battle unit a formation gets: armies, corps and divisions a command unit,
// brigades a brigade unit, infantry and cavalry regiments a troop unit, artillery a battery.
enum class BattleUnitKind : uint8_t { Command, Brigade, Troop, Battery };

struct OrderOfBattleServices {
    // Makes a formation's battle unit of that kind.
    std::unique_ptr<BattleUnit> (*makeBattleUnit)(Formation& formation, BattleUnitKind kind) = nullptr;
    // The side list the reorganisation messages act on: the running battle's, else the current
    // campaign world's; null when there is neither.
    SideList* (*activeSideList)() = nullptr;
    // Set while an organisation screen is open: it selects the formation (none for null) and
    // redraws.
    void (*showOnOrgScreen)(Formation* formation) = nullptr;
    // Set while an organisation screen is open: called after every applied reorganisation,
    // this machine's or the peer's, before showOnOrgScreen (formations may have been freed).
    void (*orderOfBattleChanged)() = nullptr;
};

extern OrderOfBattleServices orderOfBattleServices;

// Realism setting index (0 to 8) of the game options; 0 without options.
uint8_t realismLevel(uint8_t index);
