// The computer opponent of a one-player campaign: the side the player does not command. It
// has no screen and no messages; once a day its turn gives orders to its formations, queues
// builds and moves fleets through the same records the player's orders use. Every random draw
// it makes comes from the first game generator, so a seeded campaign plays alike every time.
// Its personality and army mask are saved with the campaign; its memory of what it ordered is
// the AiUnitState of each formation.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/map_point.h"

#include "campaign/army/strength_summary.h"
#include "campaign/army/orders.h"
#include "campaign/opponent/ai_player.h"

class CampaignWorld;
class ComputerOpponent;
class Encounter;
class Formation;
class SideRoot;
class WaterNetwork;

// Every formation of the side from armies to brigades, depth first.
void forEachFormation(Formation* root, const std::function<void(Formation*)>& visit);

// Personalities 0 to 6 play side 1, 7 to 11 side 2.
constexpr uint8_t Side1Personalities = 7;
constexpr uint8_t Side2Personalities = 5;
constexpr uint8_t FirstSide2Personality = 7;

// The opponent's scratch marks of a turn in a place's owner byte; they never touch the owner
// or the fortification level.
constexpr uint8_t PlaceTargeted = 0x20;    // a force has been sent against it
constexpr uint8_t PlaceDefended = 0x40;    // a threatened own place whose defence is arranged
constexpr uint8_t PlaceConsidered = 0x80;  // looked at and passed over in the current search

// Every distance of the opponent counts in steps of 1.875 map units; a radius of r steps
// admits distances below r steps, and 65535 steps has no limit.
constexpr int32_t aiDistanceStep = 122880;
constexpr uint16_t UnlimitedSteps = 65535;
bool withinSteps(int32_t distance, uint16_t steps);
// The distance in whole steps, rounding toward zero.
int32_t distanceInSteps(int32_t distance);
// A draw of the first game generator below n (0 when n is 0).
uint32_t randomBelow(uint32_t n);

class Facility;
struct ShipMix;
class WaterNode;

// The forces the opponent builds: which armies it still builds for and the side's totals.
struct ForceBuilder {
    // The day's building: new armies, regiments, ships and works in the own places, and the
    // unassigned regiments into the thinnest brigades.
    void buildForces();
    // New armies from the free slots, each aimed at its state.
    void raiseCommands();
    // The works, and the regiments of a training camp, at one own place.
    void cityWorks(Facility* place);
    // One bit per army of the own side, 0 without armies.
    static uint8_t initArmyMask(const Formation* ownRoot);

    uint8_t armyMask = 0;                  // bit n: the n-th army of the own side
    ComputerOpponent* owner = nullptr;
    StrengthSummary sideTotals;

private:
    void landBuild(Facility* place);
    void shipBuild(Facility* place);
    void placeUnassigned();
    bool queue(Facility* place, uint8_t kind);
};

// A side's formations as the opponent's search offers them (armies at their position, detached
// corps, divisions and brigades at their orders' points), in its order and filed by squares, so
// that the nearest is found from the squares round a point: the same answer as the walk of the
// tree, which offers them in that order and keeps the first of equals. Made for a side whose
// formations, positions and orders then stand still; whom the opponent passes over (ordered,
// engaged) is asked at each look.
class OfferedFormations {
public:
    void file(const SideRoot* root);
    void forget() { filed_ = nullptr; }
    const SideRoot* filed() const { return filed_; }
    // The nearest not passed over, nor refused by skip (asked only of one nearer than the best
    // found so far).
    Formation* nearest(MapPoint point, uint16_t radius,
                       const std::function<bool(const Formation*)>& skip = nullptr) const;

private:
    struct Offered {
        Formation* formation;
        MapPoint at;
    };
    const SideRoot* filed_ = nullptr;
    std::vector<Offered> offered_;
    std::vector<std::vector<uint32_t>> squares_;  // the offered in each square, in order
    int64_t left_ = 0, top_ = 0, square_ = 1;
    int columns_ = 0, rows_ = 0;
};

class ComputerOpponent : public AiPlayer {
public:
    // Every member 0 or null, the force builder owned by this opponent, its summary's filters
    // (0, 0).
    ComputerOpponent();

    // Takes the side and looks up the world's networks and side roots. A new campaign
    // (restoring false) also draws the personality, sets the army mask to one bit per army of
    // the own side and sets up the records of the formations that start with orders of their
    // own; a restored one keeps what the saved game gave.
    void setUp(CampaignWorld& world, uint8_t side, bool restoring);
    // The daily turn: the review of earlier orders, force building, defence, seizure,
    // engagement, garrisoning, the offensive, the fleets and the release of posted and strayed
    // formations. Fleets sail from the campaign's clock when one is given, else from the water
    // network's last step.
    void takeTurn(CampaignWorld& world, const GameTime* now = nullptr);
    // Rules outside the opponent replaced the formation's orders: the opponent forgets what it
    // had in mind for it (task, target, ordered and at-target marks). False, and nothing done,
    // for a formation without a record, in a two-player game, or of the player's side.
    bool forgetFormation(Formation* formation);
    // A battle beat the formation or held it to a draw and gave it its orders (a withdrawal or a
    // hold): forgotten as above, with where the opponent last sent it, so that it is planned
    // afresh. Sent in again where contact had stopped it (goInWhereStopped), it fought the same
    // battle night after night.
    bool releaseFormation(Formation* formation);
    // An enemy force beat one of the computer's: it and the formations below it to its brigades
    // are no longer engaged by the computer, and stand again for what they hold. Kept engaged
    // while the beaten force stood near, the place they held read as uncontested and the same
    // force was sent against it again. Nothing done for a force of the computer's own side.
    void freeWinners(Formation* winners);
    // A battle or an assault at or within entry distance of a place of the enemy's beat the
    // computer's group (an independent formation with a record) there or held it to a draw on
    // that day: the group remembers the place (the one the enemy's garrison in the battle holds,
    // else the first within entry distance) and the day.
    void heldOffAtPlace(Formation* group, const Encounter& battle);
    // The formation, or one above it, was held off at the enemy's place within RepulseDays: the
    // opponent does not send it against that place. A place with no garrison, or one the group
    // besieges, is not passed over.
    bool repulsedFrom(const Formation* f, const Facility* place) const;
    // The enemy formation stands at rest at the point of an order to stay or fall back and is
    // no besieger: it makes for no place while it so stands.
    static bool standsStill(const Formation* enemy);
    // Notes on each enemy formation, armies to brigades, the day the turn first saw it stand
    // still, or forgets it once it no longer does.
    void noteEnemiesStandingStill();
    // The enemy formation has stood still since LongStillDays ago or before.
    bool longStill(const Formation* enemy) const;
    // ... since that many days ago or before.
    bool stillFor(const Formation* enemy, uint16_t days) const;
    // The enemy's place the enemy formation garrisons or stands on (within entry distance).
    Facility* placeHeldBy(const Formation* enemy) const;
    // Clears the three scratch marks of every place, or only the considered mark.
    void clearPlaceMarks(bool consideredOnly);

    uint8_t personality = 0;
    ComputerOpponent* self = nullptr;
    uint8_t side = 0;
    ForceBuilder forces;
    uint8_t ownSide = 0;
    SideRoot* enemyRoot = nullptr;
    SideRoot* ownRoot = nullptr;
    WaterNetwork* waterNetwork = nullptr;
    CampaignWorld* world = nullptr;
    const GameTime* turnClock = nullptr;  // the campaign's clock during a turn, else null
    uint8_t phase = 0;

    // --- searches (opponent_searches.cpp) ------------------------------------------------------
    // The formation of the side nearest to the point within the radius (armies at their
    // position, detached corps, divisions and brigades at their order's point, a command whose
    // troops have all gone their own ways where it stands), passing over those the opponent has
    // ordered or engaged, and any that skip refuses.
    Formation* nearestFormation(uint8_t side, MapPoint point, uint16_t radius,
                                const std::function<bool(const Formation*)>& skip = nullptr) const;
    // Any formation of the side within the radius of the point, marked or not.
    bool anyFormationNear(uint8_t side, MapPoint point, uint16_t radius) const;
    // The enemy formation the hunt goes for from the point: the nearest whose position a march
    // from there reaches. Sent across water no boat or train takes it over, the group was stopped
    // at the shore, its task forgotten, let into its own town again, and sent so every night.
    Formation* huntedFrom(MapPoint from) const;
    // The side's objective place nearest to the formation's order point, not marked.
    Facility* nearestCityOf(uint8_t side, Formation* f, uint16_t radius);
    // The place it may take (placeToTake) nearest to the formation, not marked, within its reach,
    // passing over a place it was held off at lately (repulsedFrom).
    Facility* nearestForeignPlace(const Formation* f) const;
    // The place the side may take (placeToTake) nearest to the point within the radius that a
    // march from the point reaches, among those not passed over; the first of equals.
    Facility* nearestPlaceToTake(MapPoint from, uint16_t radius,
                                 const std::function<bool(const Facility&)>& passedOver) const;
    Facility* nearestOwnPlace(const Formation* f) const;
    // The place of the side (0: any owner) sharing a type flag with the mask, nearest the point.
    Facility* nearestPlaceWithFlags(uint8_t side, MapPoint point, uint16_t mask) const;
    Facility* nearestRefuge(MapPoint point) const;

    // --- stand decisions (personalities.cpp) -------------------------------------------------
    bool garrisonStand(Facility* place, Formation* enemy);
    int32_t placeBonus(const Facility* place) const;

    // --- formation orders (formation_orders.cpp) ---------------------------------------------
    // During a turn with the campaign's clock it remembers where it sent the formation.
    bool sendFormation(Formation* f, OrderType type, MapPoint point);
    // The ports a march from the one point to the other sails between (a march that long, with
    // ports of the side near both ends that the ships carry it between), else none.
    struct WaterLeg {
        Facility* from = nullptr;
        Facility* to = nullptr;
    };
    WaterLeg waterLeg(MapPoint from, MapPoint point) const;
    // Whether a march sent from the point gets to the place: by its water leg, if any, then on
    // foot, where it first meets ground nobody can cross, the transport choice gives its
    // brigades a boat or a train or lets them walk on, rather than stopping them there.
    bool reaches(MapPoint from, const Facility& place) const;
    bool reaches(MapPoint from, MapPoint to) const;
    // The same for a march issued directly, on foot and without a water leg.
    bool reachesOnFoot(MapPoint from, const Facility& place) const;
    bool reachesOnFoot(MapPoint from, MapPoint to) const;
    // The review's search for a place of its own to send a group short of supply to: the
    // nearest with an objective value and every one of the type flags that a march on foot
    // from where the group stands reaches. Sent to one across water no boat or train takes it
    // over, the group is stopped at the shore and forgotten, holds to gather the men the walk
    // cost it, and is sent there again (an army on an island sent to a depot on the mainland
    // for 1,038 nights).
    Facility* nearestCityReached(Formation* f, uint16_t typeFlags);
    // Sent to A and then to B, a formation is not sent back to A to seize or attack within ten
    // days: two rules that each pick the place the other passed over (or the nearer of two as
    // it marches between them) would swap it between them night after night.
    bool sendsBack(const Formation* f, MapPoint point) const;
    // Contact stops an advance at an enemy place without taking it (halted at an undefended one,
    // held beside the garrison's brigades at another) and hands the group back, its task
    // forgotten. A group we sent there goes in now as a march, the next bolder order, which
    // storms the place or gives battle for it: sent again as it was, it would only stop again,
    // and the turn's rules need not send it there again at all. So does a group we sent
    // elsewhere that contact stopped at another enemy place: halted at it on its way (sent back
    // to its command, it follows its command's order there and halts again), or standing beside
    // its garrison (every advance out is stopped there again by the garrison's brigades in its
    // first hour, and a group without a commander is sent nowhere but by advance).
    // True when it sent the group in. The review tries it before sending a group whose task
    // ended back to its command.
    bool goInWhereStopped(Formation* f);
    void reviewFormation(Formation* f);
    // What the review ordered as it ended a task this turn (a hold while a tenth of the men
    // are away, a march home for supply) stands for the day: the turn's later rules count the
    // formation as busy. Sent on again the same night, it never holds to gather its stragglers
    // and gives up each night's choice the next, arriving nowhere.
    bool heldToday(const Formation* f) const;
    void holdToday(Formation* f, bool held);
    // Free for the phase's rules: no task, or one of a later phase, and not held today.
    bool freeFor(const Formation* f, uint8_t phase) const;
    bool idle(const Formation* f) const { return freeFor(f, AiTaskOffensive); }
    void sendByCode(uint8_t code, MapPoint point, Formation* f, Facility* place, Formation* enemy);
    void settleGarrison(Facility* place, Formation* f);
    bool attackWith(Facility* place, Formation* f, Formation* enemy);
    void garrisonStance(Facility* place);
    void holdInPlace(Formation* f);
    void garrisonReaction(Formation* enemy, Formation* garrison);
    void withdrawToRefuge(Formation* f, uint8_t task);
    // A detachment goes back to its command (`Formation::rejoinParent`); where its walk there
    // does not reach it (ground nobody can cross and no boat or train over it), by the ships
    // where they carry it toward the command, else not at all: it keeps its own orders, and false.
    bool sendBack(Formation* f);

    // --- objectives and force gathering (force_gathering.cpp) --------------------------------
    void defendAgainst(Formation* enemy);
    void seizeNearby(Formation* f);
    void engagement();
    void offensive();
    void huntEnemyFormations(Formation* f);
    void strikeFromDetachments(Formation* f);
    uint8_t respondToThreat(MapPoint target, uint8_t phase, Formation* enemy, Facility* place, Formation* responder);
    uint8_t gatherAndSend(MapPoint target, uint8_t phase, Formation* enemy, Facility* place, Formation* force);
    // A force of the engagement phase too weak to go: the committed formations fall back,
    // withdrawing when outnumbered four to one, else reacting as a threatened garrison.
    void pullBack(Formation* enemy, int32_t need, int64_t total);

    // --- fleets (naval_planning.cpp) ---------------------------------------------------------
    void navalPasses();
    ShipMix planFleetAttack(uint16_t node, const ShipMix& enemy);
    void shiftFleet(uint16_t node);
    uint16_t moveFleetToward(uint16_t node, uint16_t destination, ShipMix& fleet);
    void dispatchFleet(uint16_t from, uint16_t to, const ShipMix& ships);

private:
    void lookUpWorld(CampaignWorld& world);
    void finalRelease(Formation* f);
    void goInWhereStoppedBelow(Formation* f);
    void drawPersonality();
    void initUnitStates(Formation* formation);
    void releaseHeld(Formation* f);
    // The walk of reachesOnFoot, unkept.
    bool walkReaches(MapPoint from, MapPoint to) const;

    // The enemy's formations filed for the turn's searches: a turn orders only the opponent's
    // own side, so the enemy's stand as they were while it plans.
    mutable OfferedFormations enemyFiling_;
    // What reaches answered during the turn: nothing moves while it plans, and a gathering asks
    // it of the same brigades for the same point again and again.
    mutable std::map<std::array<int32_t, 4>, bool> reachedInTurn_;
    // The same for a walk on foot: a detachment sent back is asked of it by every search.
    mutable std::map<std::array<int32_t, 4>, bool> walkedInTurn_;
    // The garrisons told this turn by their reaction to stand, with the place each stands at:
    // the sending let go of the place, but the group still holds it against the same enemy.
    std::map<const Formation*, const Facility*> stoodInTurn_;
    bool inTurn_ = false;
};

// The opponent's record of a formation, null for one without (regiments, side roots).
AiUnitState* aiOf(const Formation* f);
// The opponent's sending of a formation. One that has gone its own way goes itself: handed up
// to its command as an order to the last troops following it, it lost its own orders and went
// back while its command, maybe far off, was given what was meant for it (and given something
// else the same night), so a division sent into the fort it stood at never went in. The
// review's direct orders and a garrison's stand are handed up as any order is.
void giveComputerOrder(Formation* f, const OrderRecord& order);
// An enemy formation the engagement passes over: a command whose troops have all gone their own
// ways has nothing to fight (answered, it drew a force to the town it stood in every other night
// and nothing met it there), and one on a withdrawal no group meets (contact passes it over:
// answered, it drew an army back and forth among the enemy's divisions for months, no battle).
bool engagementPassesOver(const Formation* enemy);
// A place the side may go for: not its own, nor a port the other side's ships beside it would
// take back at dawn (taken by land, it would change hands every day while they lie there).
bool placeToTake(const CampaignWorld& world, const Facility& place, uint8_t side);

// 0 do not attack, 1 nothing to fight, 2 attack: the odds of one fleet against another.
uint8_t fleetOdds(const ShipMix& own, const ShipMix& enemy, uint8_t r);
// One ship of the first class, in the order 1, 0, 3, 2, of which more are available than
// planned; none when every class is used up.
ShipMix nextShipToAdd(const ShipMix& available, const ShipMix& planned);
// A byte of the first game generator.
uint8_t randomByte();
