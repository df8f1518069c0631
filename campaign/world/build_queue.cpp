/*
 * Keeps the build orders in a singly linked list owned through unique_ptr links, and applies the
 * build-kind table's rules to them. placeOrder pays the cost at once and pushes the order at the
 * front. processDay counts every order down and unlinks the finished ones into a local list, then
 * reports those of the player's side through BuildReportText and delivers each one. Delivery goes
 * by where the kind falls in the table: regiments first, then ships, then changes to the place
 * itself. The free functions work out availability, amount limits and build days from the realism
 * settings and the place's flags.
 */
#include "campaign/world/build_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"

namespace {

// Bounds one formatted line, and also the text of one report box, which add never lets grow past
// 899 characters.
constexpr size_t ReportBufferSize = 900;
constexpr int ReportLinesPerBox = 9;
constexpr size_t RegimentNameSize = 80;
// buildKindAvailable offers fortification only while the level is below 4, and a rail depot only
// while the station number is below 99.
constexpr uint8_t MaxFortificationBuilt = 4;
constexpr uint8_t MaxRailStationNumber = 99;
constexpr uint8_t ReserveRaised = 100;
// Percentages used by buildDays: a 10-day kind takes 7 days with a factory, 8 with workshops, and
// 5 with both (70 - 20 = 50).
constexpr int FullTime = 100, FactoryTime = 70, WorkshopSaving = 20;
// Gives 500 + roll % 500, that is 500 to 999 men.
constexpr int MenRaisedBase = 500, MenRaisedRange = 500;

// An id at or past BuildKindCount throws Error instead of reading past the table.
const BuildKind& kindRow(uint8_t kind) {
    if (kind >= BuildKindCount) throw Error::format("Array out of range (id=%d)", int(kind));
    return buildKinds[kind];
}

// The place flag that an improvement sets, 0 for the kinds that set none.
uint16_t improvementFlag(uint8_t kind) {
    switch (kind) {
    case BuildTrainingCamp: return PlaceDepot;
    case BuildWorkshops: return PlaceWorkshops;
    case BuildFactory: return PlaceFactory;
    case BuildEngineers: return PlaceEngineers;
    case BuildHospital: return PlaceHospital;
    case BuildArsenal: return PlaceArsenal;
    default: return 0;
    }
}

// Saturates instead of wrapping: 250 + 10 gives 255, not 4.
uint8_t addHeld(uint8_t a, unsigned b) { return uint8_t(a + b > 255 ? 255 : a + b); }

// What a finished order gives its place.
void deliver(CampaignWorld& world, const BuildOrder& order, const GameTime& now) {
    Facility* place = order.place;
    const uint8_t kind = order.kind;
    // Regiment kinds carry their arm and grade as kind / GradesPerArm and kind % GradesPerArm, and
    // each of the amount regiments is raised on its own.
    if (kind < BuildFirstShips) {
        for (int i = 0; i < order.amount; ++i) newRegiment(world, place, kind / GradesPerArm, kind % GradesPerArm);
        return;
    }
    if (kind < BuildRecruits) {
        // Builds one fleet of amount ships of the single type kind - BuildFirstShips, owned by the
        // place's owner and planned from the place's water node to that same node.
        ShipMix ships;
        ships.ships[kind - BuildFirstShips] = order.amount;
        Fleet::planMove(world.waterNetwork, std::make_unique<Fleet>(ships, place->owner()), place->waterNode,
                        place->waterNode, now);
        return;
    }
    switch (kind) {
    case BuildRecruits: place->reserve = uint8_t(place->reserve + ReserveRaised); break;
    case BuildFortification: place->setFortification(uint8_t(place->fortification() + 1)); break;
    case BuildRailDepot:
        place->railStation = addHeld(place->railStation, 1);
        place->trainsAvailable = addHeld(place->trainsAvailable, 1);
        break;
    // Industry adds the order's amount to the bonus, capped at 255.
    case BuildIndustry: place->productionBonus = addHeld(place->productionBonus, order.amount); break;
    // Improvements OR in their flag; a kind that improvementFlag maps to 0 changes nothing.
    default: place->typeFlags |= improvementFlag(kind); break;
    }
}

// The finished orders' lines, shown nine and one place to a box.
class BuildReportText {
public:
    // Holds only a reference to the callback, so the object must not outlive it; processDay keeps
    // it local.
    explicit BuildReportText(const BuildReport& report) : report_(report) {}

    void add(const BuildOrder& order) {
        // A box is shown when the place differs from the previous line's or nine lines are already
        // in it. Finished orders arrive in queue order, so one place's orders share a box only
        // when they are adjacent.
        if ((place_ && place_ != order.place) || lines_ >= ReportLinesPerBox) show();
        const char* format = checkedFormat(texts::BuildCompleted, "%s%s", "%s completed at %s.\r");
        char line[ReportBufferSize];
        snprintf(line, sizeof line, format, getString(kindRow(order.kind).name), order.place->name());
        // The cap is ReportBufferSize - 1 minus what is already held, so once the text reaches 899
        // characters further lines add nothing.
        text_.append(line, std::min(strlen(line), ReportBufferSize - 1 - text_.size()));
        place_ = order.place;
        ++lines_;
    }
    // The counters reset even when there is no callback, so unreported text is dropped and never
    // carried into the next box.
    void show() {
        if (!text_.empty()) {
            if (report_) report_(text_.c_str(), getString(texts::Ok));
        }
        text_.clear();
        lines_ = 0;
    }

private:
    const BuildReport& report_;
    std::string text_;
    int lines_ = 0;
    const Facility* place_ = nullptr;
};

} // namespace

// --- the queue ---------------------------------------------------------------------------------

uint8_t BuildQueue::daysLeft(const Facility* place, uint8_t kind) const {
    // 0 stands for "none found", so the first match is always taken and after that only a smaller
    // count replaces it.
    uint8_t fewest = 0;
    for (const BuildOrder* o = first_.get(); o; o = o->next.get())
        if (o->place == place && o->kind == kind && (fewest == 0 || o->daysLeft < fewest)) fewest = o->daysLeft;
    return fewest;
}

int BuildQueue::countAt(const Facility* place, uint8_t kind) const {
    int n = 0;
    for (const BuildOrder* o = first_.get(); o; o = o->next.get())
        if (o->place == place && o->kind == kind) ++n;
    return n;
}

// Orders with no place are skipped because no owner can be asked.
int BuildQueue::countBySide(uint8_t side, uint8_t kind) const {
    int n = 0;
    for (const BuildOrder* o = first_.get(); o; o = o->next.get())
        if (o->kind == kind && o->place && o->place->owner() == side) ++n;
    return n;
}

int BuildQueue::count() const {
    int n = 0;
    for (const BuildOrder* o = first_.get(); o; o = o->next.get()) ++n;
    return n;
}

uint8_t BuildQueue::placeOrder(const CampaignWorld& world, uint8_t kind, Facility* place, uint8_t amount) {
    // These checks come before payment, so a refused order costs nothing.
    if (kind >= BuildKindCount || amount == 0 || !place) return 0;
    auto order = std::make_unique<BuildOrder>();
    order->kind = kind;
    order->daysLeft = buildDays(kind, place);
    order->amount = amount;
    order->place = place;
    StoresVector::consume(buildKinds[kind].cost, place->stores(), place->supplierStores(world.places), amount);
    // Pushing at the front makes the newest order first, so orders finishing on the same day are
    // reported newest first.
    order->next = std::move(first_);
    first_ = std::move(order);
    return amount;
}

void BuildQueue::processDay(CampaignWorld& world, const GameTime& now, const BuildReport& report) {
    // The finished orders leave the queue before anything is shown, so a box that lets the
    // game go on meanwhile never finds the walk half done.
    std::vector<std::unique_ptr<BuildOrder>> finished;
    // link addresses the unique_ptr that owns the current node. Unlinking moves the next node into
    // that slot, so no previous pointer is needed; link advances only past orders that stay.
    for (std::unique_ptr<BuildOrder>* link = &first_; *link;) {
        BuildOrder& order = **link;
        // An order with 2 days left drops to 1 and stays; one at 1 or 0 finishes, so an N-day
        // order is delivered on the Nth call.
        if (order.daysLeft > 1) {
            --order.daysLeft;
            link = &order.next;
            continue;
        }
        order.daysLeft = 0;
        std::unique_ptr<BuildOrder> done = std::move(*link);
        *link = std::move(done->next);
        finished.push_back(std::move(done));
    }
    // Without game options, side 1 is taken as the player's side.
    const uint8_t ownSide = gameOptions ? gameOptions->ownSide : 1;
    BuildReportText text(report);
    for (const auto& order : finished) {
        if (!order->place) continue;
        // Only the player's side is reported, but every finished order with a place is delivered.
        if (order->place->owner() == ownSide) text.add(*order);
        deliver(world, *order, now);
    }
    // Shows the last, partly filled box.
    text.show();
}

void BuildQueue::removeOrdersOf(const Facility* place) {
    // Same link walk as processDay. After a removal, link stays on the slot that now holds the
    // next node, so adjacent matches all go.
    for (std::unique_ptr<BuildOrder>* link = &first_; *link;) {
        if ((*link)->place == place) {
            std::unique_ptr<BuildOrder> gone = std::move(*link);
            *link = std::move(gone->next);
        } else {
            link = &(*link)->next;
        }
    }
}

void BuildQueue::clear() {
    // One at a time, so a long queue never recurses through its links.
    while (first_) first_ = std::move(first_->next);
}

// A null order is ignored. Resetting next drops any chain the order carried, so only that one
// order joins. Each call walks to the tail.
void BuildQueue::append(std::unique_ptr<BuildOrder> order) {
    if (!order) return;
    order->next.reset();
    std::unique_ptr<BuildOrder>* link = &first_;
    while (*link) link = &(*link)->next;
    *link = std::move(order);
}

// --- the rules -----------------------------------------------------------------------------------

uint8_t buildDays(uint8_t kind, const Facility* place) {
    const BuildKind& row = kindRow(kind);
    // Kinds without BuildScaledTime ignore the place's flags.
    if (!(row.flags & BuildScaledTime)) return row.days;
    int percent = place->typeFlags & PlaceFactory ? FactoryTime : FullTime;
    if (place->typeFlags & PlaceWorkshops) percent -= WorkshopSaving;
    // Integer division truncates: 7 days at 80 percent is 5.6, which gives 5.
    return uint8_t(row.days * percent / 100);
}

bool buildKindAllowed(uint8_t kind) { return realismLevel(RealismProduction) >= kindRow(kind).level; }

bool buildKindAvailable(const CampaignWorld& world, Facility* place, uint8_t kind) {
    if (!place || kind >= BuildKindCount || !buildKindAllowed(kind)) return false;
    const BuildKind& row = buildKinds[kind];
    if ((row.flags & BuildCityOnly) && !place->isCity()) return false;
    // The place must be able to pay for at least one from its own stores and its supplier's.
    if (StoresVector::affordableCount(row.cost, place->stores(), place->supplierStores(world.places)) < 1) return false;
    const bool pending = world.buildQueue.daysLeft(place, kind) != 0;
    const uint8_t attrition = realismLevel(RealismAttrition);
    const uint8_t production = realismLevel(RealismProduction);
    const uint8_t engineering = realismLevel(RealismEngineering);
    const uint16_t flags = place->typeFlags;
    // A regiment's or ship's own rule asks for the level that the kind's row already does.
    if (kind < BuildRecruits) return true;
    // A pending order of an improvement kind blocks another, except industry, which may be queued
    // again.
    if (pending && kind != BuildIndustry) return false;
    switch (kind) {
    // Recruits need a depot, which a training camp sets, while a camp is offered only where there
    // is no depot yet.
    case BuildRecruits: return attrition > 2 && (flags & PlaceDepot);
    case BuildFortification: return place->fortification() < MaxFortificationBuilt;
    case BuildTrainingCamp: return attrition > 2 && !(flags & PlaceDepot);
    case BuildWorkshops: return !(flags & PlaceWorkshops);
    case BuildFactory: return engineering > 1 && !(flags & PlaceFactory);
    case BuildRailDepot: return engineering > 0 && place->railLinkCount != 0 && place->railStation < MaxRailStationNumber;
    // Engineers are offered only to owner 1, and the kinds past the arsenal only to owner 2 with a
    // shipyard or port.
    case BuildEngineers: return place->owner() == 1 && production > 3 && place->railLinkCount != 0 && !(flags & PlaceEngineers);
    case BuildHospital: return engineering > 2 && !(flags & PlaceHospital);
    case BuildArsenal: return engineering > 3 && !(flags & PlaceArsenal);
    default: return place->owner() == 2 && production > 3 && (flags & (PlaceShipyard | PlacePort));
    }
}

uint32_t buildAmountLimit(const CampaignWorld& world, uint8_t kind, Facility* place) {
    const BuildKind& row = kindRow(kind);
    const uint32_t affordable = StoresVector::affordableCount(row.cost, place->stores(), place->supplierStores(world.places));
    // Without BuildSeveral the limit is at most 1: affordable 3 gives 1, and 0 stays 0.
    return row.flags & BuildSeveral ? affordable : std::min<uint32_t>(affordable, 1);
}

void newRegiment(CampaignWorld& world, Facility* place, uint8_t arm, uint8_t grade) {
    SideRoot* side = world.sides.find(place->owner());
    // A place whose owner has no side root raises nothing.
    if (!side) return;
    const uint8_t number = place->takeRegimentNumber(world.states);
    char name[RegimentNameSize];
    // Builds the number, its ordinal suffix and the place's name, cut to 79 characters.
    snprintf(name, sizeof name, "%d%s %s", int(number), ordinalSuffix(number), place->name());
    std::unique_ptr<Regiment> regiment = Regiment::constructAt(place->position, name, regimentType(arm, grade));
    // Without game options the roll is 0, so the regiment has exactly 500 men.
    const uint32_t roll = gameOptions ? gameOptions->random1.next() : 0;
    regiment->menPresent = uint16_t(MenRaisedBase + roll % MenRaisedRange);
    regiment->menAbsent = 0;
    regiment->menKilled = 0;
    regiment->fatigue = 0;
    regiment->morale = 255;
    regiment->supply = 255;
    regiment->quality = 0;
    // Ownership passes to the side through release.
    side->addUnassignedUnit(regiment.release());
}
