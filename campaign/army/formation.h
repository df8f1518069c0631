// The order-of-battle tree: formations from a side root (level 0) through armies, corps,
// divisions and brigades to regiments (level 5), each led by a general or by nobody. This is
// one formation and its subtree: its data, its order flags and their marks on the ancestors,
// rejoining and recalling, orders spread down the tree and the display names. The side list
// moves whole formations between parents.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/army/army_services.h"
#include "campaign/army/orders.h"
#include "campaign/opponent/ai_unit_state.h"
#include "campaign/places/map_item.h"

class Facility;
class Formation;
class Regiment;
struct StrengthSummary;

enum FormationLevel : uint8_t {
    LevelSide = 0,
    LevelArmy = 1,
    LevelCorps = 2,
    LevelDivision = 3,
    LevelBrigade = 4,
    LevelRegiment = 5,
};

// Formation::flags
constexpr uint8_t FormationSavedLinks = 0x01;  // place and target links hold saved indices
constexpr uint8_t FormationOwnOrders = 0x02;
constexpr uint8_t FormationDescendantOwnOrders = 0x04;
constexpr uint8_t FormationIndependent = 0x08;
constexpr uint8_t FormationDescendantIndependent = 0x10;
constexpr uint8_t FormationSeparated = 0x20;
constexpr uint8_t FormationPendingDispatch = 0x40;
constexpr uint8_t FormationNewOrder = 0x80;
// Formation::flags2
constexpr uint8_t FormationCityMark = 0x01;
// The same bit: the formation takes part in a pending encounter or was stopped by contact.
constexpr uint8_t FormationEngaged = FormationCityMark;
constexpr uint8_t FormationSpotted = 0x02;

// Formation::movementState
constexpr uint8_t MovementUnderWay = 0;
constexpr uint8_t MovementAtRest = 1;
constexpr uint8_t MovementWaitingForTransport = 2;
constexpr uint8_t MovementInTransit = 3;

// General::flags
constexpr uint8_t GeneralRankMask = 0x07;
constexpr uint8_t GeneralSideMask = 0x18;
constexpr uint8_t GeneralSideShift = 3;
constexpr uint8_t GeneralUnassignedToday = 0x20;

struct General {
    // No name, no unit, rank code 4, side 0.
    General() = default;
    // A general of that side with a copy of the name, rank code 4, no unit.
    static std::unique_ptr<General> constructNamed(const char* name, uint8_t side);

    uint8_t rank() const { return flags & GeneralRankMask; }
    void setRank(uint8_t rank) { flags = uint8_t((flags & ~GeneralRankMask) | (rank & GeneralRankMask)); }
    uint8_t side() const { return uint8_t((flags & GeneralSideMask) >> GeneralSideShift); }
    void setSide(uint8_t side) {
        flags = uint8_t((flags & ~GeneralSideMask) | ((side << GeneralSideShift) & GeneralSideMask));
    }
    bool unassignedToday() const { return flags & GeneralUnassignedToday; }

    std::string name;             // empty: none
    Formation* unit = nullptr;    // the formation it commands; null when unassigned
    uint8_t flags = 4;
    uint8_t ratings[4] = {};      // 0 to 255 each
};

// The world's place table as the saved links see it: a place's index (0xFFFF for none or one
// not in the table) and the place of an index (null for 0xFFFF or one beyond the table).
class PlaceTable {
public:
    virtual ~PlaceTable() = default;
    virtual uint16_t indexOf(const Facility* place) const = 0;
    virtual Facility* placeAt(uint16_t index) const = 0;
};

class Formation : public MapItem {
public:
    ~Formation() override;

    // --- slots after those of MapItem --------------------------------------------------------
    void drawInfoPanel(Viewport& viewport) override;
    void drawInBattleView(BattleView* view) override;
    // The commander's side, else the parent's, else 0 (a side root: its own).
    virtual uint8_t side() const;
    // A new formation one level down at the point, appended to this one; null for a regiment.
    virtual Formation* createChild(MapPoint point, const char* name) { return nullptr; }
    // Fills a summary whose filters the caller has set.
    virtual void strengthSummary(StrengthSummary& summary) const;
    virtual uint32_t totalMen() const;
    // The men of the children that are not independent (battle-aware; direct children only).
    virtual uint32_t attachedMen() const;
    // The display name; with longForm the parent's name too where the class adds it. Generated
    // names live in four static buffers used in turn; null for a side root.
    virtual const char* name(bool longForm) const = 0;
    // Replaces the battle unit with a new one of the formation's class; null for none.
    virtual BattleUnit* createBattleUnit();

    // --- order flags, read from the battle unit while there is one -----------------------
    bool hasOwnOrders() const { return flag(FormationOwnOrders, UnitOwnOrders); }
    bool hasDescendantWithOwnOrders() const { return flag(FormationDescendantOwnOrders, UnitDescendantOwnOrders); }
    bool isIndependent() const { return flag(FormationIndependent, UnitIndependent); }
    bool hasIndependentDescendant() const { return flag(FormationDescendantIndependent, UnitDescendantIndependent); }
    bool isSeparated() const { return flag(FormationSeparated, UnitSeparated); }

    // The campaign flags, with the marks on the ancestors. A regiment never has own orders.
    void setOwnOrders(bool on);
    void setIndependent(bool on);
    // The same on the battle units; nothing without one.
    void setOwnOrdersInBattle(bool on);
    void setIndependentInBattle(bool on);

    // The formation that moves as a whole with this one.
    Formation* independentAncestor();
    const Formation* independentAncestor() const;

    // --- tree links -----------------------------------------------------------------------
    void appendChild(Formation* child);
    void removeChild(Formation* child);
    // 0-based position among the parent's children; the side without a parent; 0 when absent.
    int siblingIndex() const;
    // The child at 0-based position n, null when there is none.
    Formation* childAt(int n) const;

    // --- rejoining and recalling ----------------------------------------------------------
    void rejoinParent();
    void recallSubordinates(bool recursive);
    void rejoinParentInBattle();
    void recallSubordinatesInBattle(bool recursive);
    // Some child (with recursive, some descendant) has own orders and is not separated.
    bool hasSubordinateWithOwnOrders(bool recursive) const;
    // A command none of whose brigades follows it (every one has gone its own way, or follows a
    // subordinate that has): it moves only to its first child, so it can neither march
    // anywhere nor board anything on its own.
    bool isCommandWithoutTroops() const;
    // Where an order to stay is carried out: a command's brigades draw up about its leading
    // brigade (down the first following child at every level), which goes to the command's
    // point, so the command stands where that brigade stands when it is within a line's interval
    // (7.5 map units) of the command; anything else, a command whose lead stands further off and
    // a command holding a place as its garrison, where it is.
    MapPoint standingPoint() const;

    // --- orders down the tree ---------------------------------------------------------------
    // The night's order: to this formation, or up to the parent while every sibling already
    // follows an order of its own (never above army level); one it passes up past that had gone
    // its own way comes back to its parent.
    void giveOrder(const OrderRecord& order);
    // The same order to this formation itself, never handed up.
    void giveOwnOrder(const OrderRecord& order);
    void setDestinationDown(const OrderRecord& order);
    // Current and destination order of this formation and of every dependent descendant.
    void setOrdersDown(const OrderRecord& order);
    void setOwnCurrentOrder(OrderType type, MapPoint point);
    void setPositionDown(MapPoint point);
    void setMovementStateDown(uint8_t state);
    // Marks the formation spotted when it is not of the player's side.
    void revealIfEnemy();

    // The regiment of this group's subtree (other than the given one, with men) that best
    // absorbs the given one: the first of the smallest whose men and absentees together with
    // the regiment's stay below 1000; null when none.
    Regiment* findMergePartner(const Regiment* regiment);

    // The commander's name, or the formation's long name when it has none.
    const char* commanderName() const;

    // --- the battle ----------------------------------------------------------------------------
    // Battle units for the dependent part of the subtree (Encounter set-up); the formation's
    // own unit, or null when neither it nor any child got one.
    BattleUnit* createBattleUnits();
    void deleteBattleUnits();
    // Whether that dependent part holds a regiment with men that a battle would field (heavy
    // guns stay in their works).
    bool canTakeTheField() const;
    // The panel of the battle screens, with the battle unit's order.
    void drawBattleInfoPanel(Viewport& viewport);

    // --- saved links (work file) --------------------------------------------------------
    // For the subtree: the place and target links become indices of the table and back.
    void linksToIndices(const PlaceTable& places);
    void linksFromIndices(const PlaceTable& places);

    const uint8_t level;
    std::unique_ptr<General> commander;
    uint8_t childCount = 0;
    Formation* firstChild = nullptr;    // the children are owned by the side list's trees
    Formation* nextSibling = nullptr;
    Formation* parent = nullptr;
    OrderRecord currentOrder;
    OrderRecord destinationOrder;
    std::vector<TimedOrder> timedOrders;
    MapPoint waypoint;
    int16_t heading = 0;
    uint8_t movementState = MovementAtRest;
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    uint8_t attachment = 0;
    std::unique_ptr<AiUnitState> aiState;
    Facility* place = nullptr;          // not owned
    uint16_t savedPlace = 0xFFFF;       // the place's index while the links are saved
    std::unique_ptr<BattleUnit> battleUnit;

protected:
    // The common set-up of every level: empty, at rest, both orders cleared, spotted, the order
    // flags of the level, and a computer-opponent record in a one-player game above regiments.
    explicit Formation(uint8_t level);

    // The battle unit's class for this formation, when it gets one.
    virtual bool battleUnitKind(BattleUnitKind& kind) const;
    // The common part of drawInfoPanel and drawBattleInfoPanel.
    void drawPanel(Viewport& viewport, bool battle);

private:
    bool flag(uint8_t campaignBit, uint8_t battleBit) const {
        return battleUnit ? (battleUnit->flags & battleBit) != 0 : (flags & campaignBit) != 0;
    }
};

// Sibling chains (a parent's children, a side's unassigned units, the side roots): the item
// is linked alone at the end; the 0-based position of an item (-1 when absent); the item at a
// position (null beyond the chain).
template <class Item>
void appendToChain(Item*& first, Item* item) {
    item->nextSibling = nullptr;
    if (!first) {
        first = item;
        return;
    }
    Formation* last = first;
    while (last->nextSibling) last = last->nextSibling;
    last->nextSibling = item;
}
int chainIndex(const Formation* first, const Formation* item);
Formation* chainAt(Formation* first, int n);

// Formatted into the next of four static 80-character buffers used in turn.
const char* generatedName(const char* format, ...) __attribute__((format(printf, 1, 2)));
