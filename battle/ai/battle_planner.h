// The computer side of a battle against the computer: it plans once at the opening (measures
// both sides, picks a posture, deploys and gives the first orders) and afterwards acts only when
// the units report an event through PlannerCalls. Every draw comes from the battle's shared
// generator in a fixed order, and the only clock it reads is the battle's, so two runs of one
// battle plan alike.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "battle/state/planner_calls.h"
#include "campaign/army/orders.h"
#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "campaign/opponent/ai_player.h"

class BattleState;
class Formation;
class FormationUnit;
class SideList;
class SideRoot;
class TerrainLevel;

// BattlePlanner flags (AiPlayer::firstByte).
constexpr uint8_t PlannerAttacking = 0x01;
constexpr uint8_t PlannerStronger = 0x02;
constexpr uint8_t PlannerOwnsReplanTimes = 0x08;
constexpr uint8_t PlannerFirstDeployment = 0x10;
constexpr uint8_t PlannerGroupInside = 0x20;

// The planner's table of slots: per posture a permutation of the slot codes 1-6 (1 right,
// 2 left, 3 back, 4 stay, 5 right and back, 6 left and back).
extern const uint8_t plannerSlots[13][6];
// The posture choice: per order type 0-8, for f = 0 and 1, three {base, range} pairs; the two
// bytes ahead of the first row are read for k = -1 on row 0.
extern const uint8_t plannerPostureBytes[2 + 9 * 12];

class BattlePlanner : public AiPlayer, public PlannerCalls {
public:
    // Nothing planned yet: no side, no commands, anchor (0, 0), axis 0.
    explicit BattlePlanner(BattleState& battle);
    ~BattlePlanner() override;

    // --- the opening ------------------------------------------------------------------------
    // Plans the opening for the side; false (nothing done) when none of its formations has a
    // battle unit. resumed: the units keep the positions their file gave.
    bool openingPlan(uint8_t side, uint8_t resumed);
    // The combat values of every army, corps, division and brigade with a battle unit; the
    // brigades' arm summaries are refreshed on the way.
    int32_t sideStrength(uint8_t side);
    // Every unit of the side turns towards the other side's centre.
    void faceEnemy(uint8_t side);
    // The posture for a row (the top command's destination order type), f (1 when the odds say
    // hold or withdraw), the top commander's choice q (0-5) and the two strengths. The choice
    // is asked for after the odds have had their draws.
    static int8_t choosePosture(int row, int f, int q, int32_t own, int32_t enemy);
    static int8_t choosePosture(int row, int f, const std::function<int()>& commander, int32_t own, int32_t enemy);
    // The posture pair for (row, f, k), k from -1 to 2.
    static void posturePair(int row, int f, int k, uint8_t& base, uint8_t& range);

    // Independent commands below the top command fight under it: re-linked in the battle only
    // (the campaign's flags, orders, garrisons and generals stay as they are).
    void reattachIndependents();
    // Puts every re-attached command back in its old place among its old parent's children;
    // the battle calls it when its loop returns, before the outcome. Safe to call twice.
    void returnLentCommands();
    // For a save: back to their places, the records kept; lendAgain restores the lent shape.
    void putLentBack() override;
    void lendAgain() override;

    // --- the event entries --------------------------------------------------------------------
    void reactToThreat(Formation& ordered, Formation& threatened) override;
    void replanCommand(Formation& command, int32_t index, uint8_t nested) override;
    void reactToFallBack(Formation& group) override;

    // --- the reactions' shared operations ---------------------------------------------------------
    void support(Formation& threatened, Formation& attacker, int8_t mode);
    // Sends the group's ready children at the attacker until they outweigh it.
    bool commitReserves(Formation& group, Formation& attacker, OrderType type);
    // The nearest idle unit of the commands at the level or deeper.
    Formation* pickSupport(const Formation& near, uint8_t level) const;
    void holdOrFallBack(Formation& group, int32_t enemyStrength);
    // No child (nor descendant of one above brigade level) stands on the grid.
    bool allOutside(const Formation& formation) const;

    // --- deployment ---------------------------------------------------------------------------
    void deploySide(uint8_t side, uint8_t resumed);
    // The mean position of a side's brigades (of one formation's when given): those on the field
    // unless any, else all; (0, 0) when there are none.
    MapPoint sideCentre(uint8_t side, const Formation* formation, bool any) const;
    void deployCorps(Formation& corps, MapPoint at);
    void deployDivision(Formation& division, MapPoint at);
    void placeUnit(MapPoint at, Formation& formation);
    void placeWithOrder(MapPoint at, Formation& formation, bool plain);
    void placeCommand(Formation& formation, std::optional<MapPoint> at);
    void seekHighGround(const Formation& formation, int radius, MapPoint& at) const;
    void markOwnOrders(Formation& formation, bool skip);
    bool allOnGrid(const Formation& formation) const;

    // --- point search -------------------------------------------------------------------------
    // The highest ground at a useful distance from `from` along the bearing to `towards` (or in
    // all four quarters), away from the enemy; `from` when nothing qualifies.
    MapPoint findPosition(MapPoint from, MapPoint towards, bool allQuarters) const;
    // High ground about half-way from the unit to the enemy, or low ground on a long approach;
    // the enemy's position when the search finds nothing.
    MapPoint findApproach(const Formation& own, const Formation& enemy) const;

    // --- orders -------------------------------------------------------------------------------
    void openingOrders(bool first);
    void issueOrder(OrderType type, MapPoint at, Formation& formation, Formation* enemy);
    // Mode 0 the nearest enemy brigade, 1 the last on the field, 2 and more a flank brigade.
    Formation* pickEnemy(const Formation* from, int mode, const Formation* near) const;
    bool isDisengaged(const Formation* formation) const;
    MapPoint slotOffset(int index, MapPoint at) const;
    MapPoint axisChildOffset(const Formation& formation, MapPoint at) const;
    void flankOrders(Formation& formation, OrderType type, MapPoint at);
    bool enemyAhead(const Formation& formation, uint16_t bearing) const;

    // --- state --------------------------------------------------------------------------------
    uint8_t flags() const { return firstByte; }
    bool hasFlag(uint8_t bit) const { return firstByte & bit; }
    void setFlag(uint8_t bit, bool on) { firstByte = on ? uint8_t(firstByte | bit) : uint8_t(firstByte & ~bit); }
    // Command i; "Array out of range (id=i)" past the end.
    Formation* command(int32_t index) const;
    size_t commandCount() const { return commands_.size(); }
    const std::vector<Formation*>& commands() const { return commands_; }
    GameTime& replanTime(int32_t index);

    SideList* sides = nullptr;
    uint8_t side = 0;
    int32_t replanCount = 0;
    SideRoot* ownRoot = nullptr;
    Formation* topCommand = nullptr;
    int8_t posture = 0;
    int32_t orderCounter = 0;
    MapPoint anchor;
    uint16_t axis = 0;

private:
    // The opening orders, one playbook for each posture or group of postures.
    struct OpeningPass;
    void closeOnTargets(const OpeningPass& pass);
    void swingToFlank(const OpeningPass& pass, int mode);
    void strongestToFlanks(const OpeningPass& pass);
    void flankInSlots(const OpeningPass& pass, int mode);
    void standOrMarch(const OpeningPass& pass);
    void fallBackTogether(const OpeningPass& pass);
    void fallBackEach(const OpeningPass& pass);

    const TerrainLevel& grid() const;
    GameTime now() const;
    MapPoint destination() const;
    void placeCommandAt(Formation& command, int index, int count);
    void layOut(Formation& parent, MapPoint at, bool corps);
    void dueIn(int32_t index, uint32_t centiseconds);
    // Re-plans every command whose time has come.
    void dueSweep();
    bool anySentByPlanner() const;
    // The command's index, 255 when it is none.
    int32_t indexOf(const Formation* formation) const;
    MapPoint highGroundBehind(const Formation& threatened, const Formation& attacker, MapPoint attackerTarget) const;
    void noReplan(int32_t index);

    // A command lent to another parent: where it came from, to go back there.
    struct Lent {
        Formation* formation;
        Formation* from;
        int index;
        Formation* to;
        int toIndex;  // where it stood under `to` when put back for a save
    };

    BattleState& battle_;
    std::vector<Lent> lent_;
    bool putBack_ = false;
    std::vector<Formation*> commands_;
    std::vector<GameTime> replanTimes_;
};
