// The battle unit of a formation: where it stands on the battlefield, its current order and
// the queue of timed orders that reach it, its facing and heading and its state in the battle.
// The order-of-battle tree keeps owning the formation; the unit hangs off it for the battle's
// length. Commands (armies, corps, divisions, brigades) follow their subordinates; regiments
// march, fight and take losses.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "campaign/army/army_services.h"
#include "campaign/army/formation.h"
#include "campaign/army/orders.h"
#include "campaign/game_time.h"
#include "battle/ground/tile_codes.h"
#include "battle/view/draw_list.h"

class BattleState;
class Digest;
struct UnitView;

// A sprite item of a unit: it remembers which sprite it holds, so that a unit drawn again in
// the same pose keeps its sprites instead of looking them up anew each frame.
struct SpriteItem : Drawable {
    int32_t number = -1;
};

// FormationUnit::control: bits 0-2 are the planner's (bit 0 alone, bits 1-2 one value).
constexpr uint8_t ControlPlannerAlone = 0x01;
constexpr uint8_t ControlPlannerValue = 0x06;
constexpr uint8_t ControlNewOrder = 0x08;

// FormationUnit::shape
constexpr uint8_t ShapeColumn = 0;
constexpr uint8_t ShapeLine = 1;

// No unit takes more orders waiting than this; more from the peer are refused.
constexpr size_t MaxQueuedOrders = 64;

// Distances of the march, in battle units.
namespace march {
constexpr int32_t CommandSpeed = 436;
constexpr int32_t GuideLeash = 61440;
constexpr int32_t RegimentArrival = 349;
constexpr int32_t BrigadeArrival = 350;
constexpr int32_t RetreatDistance = 34909;
constexpr int32_t FarProjection = 983040;
} // namespace march

// The speed an order type adds: a fifth for 0 and 7, a half for 2 and 8.
int32_t orderSpeedBonus(OrderType type, int32_t speed);

class FormationUnit : public BattleUnit {
public:
    ~FormationUnit() override;

    // The battle view's slots: puts the unit's sprites into the battle's draw list (nothing
    // while the battle has no view); gives back every sprite its items hold.
    void draw(BattleView* view) override;
    virtual void drawIn(const UnitView& view) = 0;
    virtual void releaseSprites() {}
    // Out of the view list, the draw entries freed, the sprites given back.
    void leaveView();
    void freeDrawEntries();

    // Brings the unit to that game time: true when it was already there (nothing done).
    virtual bool advanceTo(const GameTime& now) = 0;
    // Stands the unit on the point, holding there.
    virtual void placeAt(MapPoint point);
    // Takes the order (commands pass it down); marks a new order.
    virtual void setOrder(const BattleOrder& order) = 0;
    // Frontage and depth in battle units.
    virtual void footprint(int32_t& frontage, int32_t& depth) const = 0;
    // Everything of the unit that both machines hold alike.
    virtual void digest(Digest& d) const;

    BattleUnitRecord record() const override;
    void restore(const BattleUnitRecord& saved) override;

    // An order that takes effect at its due time (the queue owns it); the formation gets own
    // orders in the battle. A withdrawal of type 8 is sent far along its direction.
    void queueOrder(const TimedBattleOrder& timed);
    // The orders that have fallen due by now, in queue order.
    void applyDueOrders(const GameTime& now);
    // A move order waits first in the queue (types other than 3, 4 and 5).
    bool hasPendingMoveOrder() const;

    bool isDestroyed() const { return flags & UnitDestroyed; }
    bool isRouted() const { return flags & UnitRouted; }
    bool isIndependent() const { return flags & UnitIndependent; }
    bool isSeparated() const { return flags & UnitSeparated; }
    bool hasOwnOrders() const { return flags & UnitOwnOrders; }
    bool hasNewOrder() const { return control & ControlNewOrder; }
    // A unit that exists for the battle: not destroyed.
    bool isLive() const { return !isDestroyed(); }
    uint8_t side() const { return side_; }
    uint8_t level() const { return formation.level; }
    BattleState& battle() const { return battle_; }
    // The ground's effect on a speed (only with the terrain's speed factors switched on); a
    // speed the ground brings to nothing becomes 10.
    void terrainSpeed(int32_t& speed) const;

    Formation& formation;
    GameTime reached;                       // the time the unit has been advanced to
    std::deque<TimedBattleOrder> queue;     // due order first
    uint8_t moveSteps = 0;                  // passes in which it moved (wraps)
    uint16_t facing = 0;                    // where its front looks
    uint16_t heading = 0;                   // where it marches
    uint8_t control = 0;
    uint8_t shape = ShapeLine;
    uint16_t disengaged = 0;
    Formation* slotGuide = nullptr;         // a regiment's guide in its brigade's line
    uint8_t slotSide = 0;                   // 0 the guide itself, 1 and 2 the flanks, 3 behind
    Formation* lentFrom = nullptr;          // the planner's
    Formation* plannerTarget = nullptr;     // the planner's; never read here

    // The view's, never read by the rules, hashed or saved: the link in the battle's view list,
    // bit 0 set while in it, and the entries of the last draw.
    FormationUnit* nextInView = nullptr;
    uint8_t viewFlags = 0;
    std::vector<DrawEntry*> drawEntries;

protected:
    // Placed at the formation's campaign position less the battle's campaign site, facing its
    // heading; flags from the campaign's; destroyed when it has no men; an independent
    // formation heads for the centre, any other holds where it stands.
    FormationUnit(Formation& formation, BattleState& battle);

    // The game time elapsed since reached, in hundredths (1 for a new unit), and reached = now.
    // 0 when now is not after reached.
    uint32_t elapsedTo(const GameTime& now);
    // Which factor of the ground applies: commands move at the cavalry's.
    virtual tile::Arm groundArm() const { return tile::Arm::Cavalry; }

private:
    // A player's order may bear on one of the planner's groups.
    void checkThreat(MapPoint point);

    BattleState& battle_;
    uint8_t side_;
};

// The formation's battle unit, null when it has none.
inline FormationUnit* unitOf(const Formation* f) {
    return f && f->battleUnit ? static_cast<FormationUnit*>(f->battleUnit.get()) : nullptr;
}
// The same when the unit is not destroyed.
inline FormationUnit* liveUnitOf(const Formation* f) {
    FormationUnit* u = unitOf(f);
    return u && u->isLive() ? u : nullptr;
}

// The battle's unit of that kind for the formation.
std::unique_ptr<BattleUnit> makeBattleUnitIn(BattleState& battle, Formation& formation, BattleUnitKind kind);

// The disengaged mark: set on the unit and carried up through commands without own orders
// (above division level it stops); cleared up the tree while no other disengaged child holds
// it.
void markDisengaged(FormationUnit& unit);
void clearDisengaged(FormationUnit& unit);

// After each advance: a command with own orders (or independence) takes them from its first
// child with a battle unit, so that child follows it again. Regiments are left alone.
void updateCommandFlags(FormationUnit& unit);
