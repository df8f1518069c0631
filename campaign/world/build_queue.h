// The build queue: what the places have ordered and paid for, each order waiting its days.
// Cities raise regiments and build ships, and every place improves itself; the stores are paid
// when the order is placed, and at the start of each day's movement every order counts down a
// day and the finished ones take effect. The kinds themselves (cost, days, rules) are the
// build-kind table of the campaign rules.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "campaign/game_time.h"

class CampaignWorld;
class Facility;

struct BuildOrder {
    std::unique_ptr<BuildOrder> next;
    uint8_t kind = 0;
    uint8_t daysLeft = 0;
    uint8_t amount = 0;
    Facility* place = nullptr;  // not owned; a City or a plain facility
};

// Shows the report of the finished orders with its one button (the running campaign's report
// box); without one nobody is told.
using BuildReport = std::function<void(const char* text, const char* button)>;

class BuildQueue {
public:
    BuildQueue() = default;
    ~BuildQueue() { clear(); }
    BuildQueue(const BuildQueue&) = delete;
    BuildQueue& operator=(const BuildQueue&) = delete;

    // The fewest days left among the orders of that kind at the place; 0 when none is queued.
    uint8_t daysLeft(const Facility* place, uint8_t kind) const;
    // Orders of that kind at the place, and at the places the side owns.
    int countAt(const Facility* place, uint8_t kind) const;
    int countBySide(uint8_t side, uint8_t kind) const;

    // Pays amount times the kind's cost, the place first and its supplier the rest, and queues
    // the order at the front for the kind's build days there. Returns the amount; an unknown
    // kind, amount 0 or no place queue nothing and give 0.
    uint8_t placeOrder(const CampaignWorld& world, uint8_t kind, Facility* place, uint8_t amount);
    // The day: every order counts down a day and the finished ones take effect and go (new
    // regiments their side's pool has no room for wait a day more). The finished orders of
    // the player's own side are reported, nine lines and one place to a report; ships set out
    // at the time now.
    void processDay(CampaignWorld& world, const GameTime& now, const BuildReport& report);
    // The orders of the place go, with nothing given back (the place changed owner).
    void removeOrdersOf(const Facility* place);
    // Every order goes.
    void clear();

    // For the readers of saved games: an order at the back, so the queue keeps a file's order.
    void append(std::unique_ptr<BuildOrder> order);
    const BuildOrder* first() const { return first_.get(); }
    int count() const;

private:
    std::unique_ptr<BuildOrder> first_;
};

// The build days of the kind at the place: a kind whose time the production improvements
// scale takes 80 percent with workshops, 70 with a factory and 50 with both.
uint8_t buildDays(uint8_t kind, const Facility* place);
// The production setting (realism setting 2) lets the kind exist.
bool buildKindAllowed(uint8_t kind);
// The place may order the kind now: it exists at this setting, the place may build it, pays
// for one and no such order is pending there (an industry order may be placed again).
bool buildKindAvailable(const CampaignWorld& world, Facility* place, uint8_t kind);
// How many of the kind the place may order at once: as many as it can pay for, at most one
// where several are not allowed, and no more regiments than its side's pool has room for; 0
// when it cannot pay for one or has no room.
uint32_t buildAmountLimit(const CampaignWorld& world, uint8_t kind, Facility* place);
// The regiments the side may still raise: the room its pool of unassigned units has left
// (MaxUnassigned) once the regiments already queued at its places have joined it.
int regimentRoom(const CampaignWorld& world, uint8_t side);

// A new regiment of the arm and grade raised at the place for its owner: numbered and named
// after the place's state and the place, 500 to 999 men strong, fresh and fully supplied, among
// the side's unassigned units until the player forms it into the order of battle.
void newRegiment(CampaignWorld& world, Facility* place, uint8_t arm, uint8_t grade);
