/*
 * Owns the campaign world and the computer opponent, and carries the war state around them: the
 * clock and shown date, the victory points, the early-victory bounds and the balance. Each create
 * method makes a world and hooks the side listeners before terrain and campaign data are read;
 * makeOpponent adds an opponent only in one-player games. Before a battle the campaign goes into a
 * work file, and putAwayForBattle records the points and each place's garrison and besieger, turns
 * formation links into indices and frees the world's places, states, networks and queue.
 * restoreWorkFile reads the world back, relinks it, restores those slots and carries over the
 * points the battle moved.
 */
#include "campaign/world/campaign_war.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "campaign/digest.h"
#include "campaign/files/campaign_files.h"
#include "data/texts/names.h"
#include "framework/core/tick_timer.h"
#include "framework/files/language.h"
#include "platform/host_paths.h"
#include "shell/options/game_options.h"

namespace {

constexpr size_t WorkPathSize = 80;

// An empty path means there is no work file. Clearing it after removal makes a repeat call do
// nothing.
void removeWorkFile(std::string& path) {
    if (path.empty()) return;
    platform::removeFile(path.c_str());
    path.clear();
}

// Walks siblings in a loop and children by recursion. A formation above regiment level takes its
// place's slot only if the place has no garrison or the garrison's level number is higher; that
// same garrison test also gates the besieger slot.
void relinkPlaces(Formation* f) {
    for (; f; f = f->nextSibling) {
        Facility* place = f->place;
        if (place && f->level < LevelRegiment &&
            (!place->garrison || place->garrison->level > f->level)) {
            if (f->attachment == AttachedGarrison) place->garrison = f;
            if (f->attachment == AttachedBesieging) place->besieger = f;
        }
        relinkPlaces(f->firstChild);
    }
}

// Totals below zero count as none: a side cannot hold less than nothing of the war.
int64_t held(int32_t points) { return points > 0 ? points : 0; }

} // namespace

// --- life ---------------------------------------------------------------------------------------

CampaignWar::CampaignWar() {
    // Without a tick timer the night clock starts from tick 0.
    lastTick = tickTimer ? uint32_t(tickTimer->tick) : 0;
    clock.day = CampaignStartDay;
    clock.timeOfDay = EveningTime;
    refreshDate();
}

CampaignWar::~CampaignWar() {
    // The work file is removed and the opponent released before the world.
    removeWorkFile(workFilePath);
    opponent.reset();
    world.reset();
}

void CampaignWar::makeOpponent(bool restoring) {
    // Only one-player games get an opponent. ownSide ^ 3 turns 1 into 2 and 2 into 1. When
    // restoring, setUp waits for resumeAfterLoad, once the file has filled the world.
    if (!gameOptions || gameOptions->players != 1) return;
    opponent = std::make_unique<ComputerOpponent>();
    if (!restoring) opponent->setUp(*world, uint8_t(gameOptions->ownSide ^ 3), false);
}

void CampaignWar::listenToSides() {
    // After the world's own listener (the trains and the water let the formation go).
    world->sides.onDelete = [this, worldsOwn = world->sides.onDelete](Formation* f) {
        if (worldsOwn) worldsOwn(f);
        formationGoes(*f);
    };
    // A general of the player's own side who retires for want of room in the pool is not lost
    // without a word; the other side's are no business of his.
    world->sides.onRetired = [this](const General& general) {
        if (general.side() != playerSide()) return;
        // The report is cut to 199 characters.
        char text[200];
        std::snprintf(text, sizeof text,
                      checkedFormat(texts::GeneralRetired, "%s",
                                    "General %s retires from the war: no more generals can wait unassigned."),
                      general.name.c_str());
        showReport(text, getString(texts::Ok));
    };
}

// The order matters: listeners before any formation exists, terrain before campaign data, the
// opponent after the data it sets itself up from, and victory shares last, over the loaded places.
void CampaignWar::createNewWorld() {
    world = std::make_unique<CampaignWorld>();
    listenToSides();
    world->loadTerrain();
    readNewCampaign(CampaignStartFile, *this);
    makeOpponent(false);
    computeVictoryShares();
}

// Makes an empty world for a saved game, which fills it and then calls resumeAfterLoad.
void CampaignWar::createWorld() {
    world = std::make_unique<CampaignWorld>();
    listenToSides();
    world->loadTerrain();
    makeOpponent(true);
}

void CampaignWar::createWorldFromStartFile() {
    world = std::make_unique<CampaignWorld>();
    listenToSides();
    world->loadTerrain();
    readCampaignScenarioStatics(CampaignStartFile, *world);
    makeOpponent(true);
}

uint8_t CampaignWar::resumeAfterLoad() {
    // The clock came from the file; the date shown follows it.
    refreshDate();
    if (opponent && world && gameOptions) opponent->setUp(*world, uint8_t(gameOptions->ownSide ^ 3), true);
    // A zero USA total or a zero balance is taken to mean it has not been computed yet.
    if (points.usa == 0) computeVictoryShares();
    if (balance == 0) balance = balanceOf(points);
    return balance;
}

// --- the clock ----------------------------------------------------------------------------------

void CampaignWar::refreshDate() { clock.toDate(date); }

void CampaignWar::startMorning() {
    // Clears the night flag before moving the clock forward.
    flags &= uint8_t(~CampaignNight);
    clock.setTimeOfDayForward(MorningTime);
    refreshDate();
}

// --- victory ------------------------------------------------------------------------------------

uint8_t CampaignWar::balanceOf(const VictoryPoints& p) {
    // Gives the USA's share out of 256, rounded: 300 against 100 gives (76800 + 200) / 400 = 192.
    // All points to the USA gives 256, capped at 255; no points at all gives 128.
    const int64_t usa = held(p.usa), sum = usa + held(p.csa);
    if (sum == 0) return 128;
    return uint8_t(std::min<int64_t>((usa * 256 + sum / 2) / sum, 255));
}

void CampaignWar::computeVictoryShares() {
    VictoryPoints p;
    int64_t sum = 0;
    if (world)
        for (const auto& place : world->places) {
            if (!place) continue;
            // Places owned by 2 count for the CSA; every other place, unowned ones included,
            // counts for the USA.
            const int32_t value = int32_t(place->objectiveValue) * VictoryPointsPerObjective;
            sum += value;
            if (place->owner() == 2)
                p.csa += value;
            else
                p.usa += value;
        }
    points = p;
    // The setting is capped at 4 to index earlyVictoryFactor; without options it is 0.
    const uint8_t setting = gameOptions ? std::min<uint8_t>(gameOptions->realism[RealismVictory].value(), 4) : 0;
    int64_t f = earlyVictoryFactor[setting], g = f;
    // In one-player games the player's side uses PlayerEarlyVictoryFactor. f sets the USA's
    // winning bound and g the CSA's.
    if (gameOptions && gameOptions->players == 1) {
        if (gameOptions->ownSide == 1)
            f = PlayerEarlyVictoryFactor;
        else
            g = PlayerEarlyVictoryFactor;
    }
    if (sum == 0) {
        // Nothing to share: no early end either way.
        usaUpperBound = 100;
        usaLowerBound = 0;
    } else {
        // If f were 1 and the CSA held 40 of 100 points, the USA would win early at a 60 percent
        // share.
        usaUpperBound = uint8_t(100 - f * p.csa / sum);
        usaLowerBound = uint8_t(g * p.usa / sum);
    }
    balance = balanceOf(p);
}

std::optional<WarEnd> CampaignWar::endOfWar() const {
    const int64_t usa = held(points.usa), csa = held(points.csa);
    // On the last day the side with more points wins, and a tie goes to 1.
    if (date.dayOfMonth == LastDayOfWar && date.month == LastMonthOfWar && date.year == LastYearOfWar) {
        WarEnd end;
        end.winner = usa >= csa ? 1 : 2;
        const int64_t won = end.winner == 1 ? usa : csa, lost = end.winner == 1 ? csa : usa;
        // Nothing left to the loser counts as an infinite ratio.
        end.kind = lost == 0 || won / lost >= 2 ? WarEndDecisive : WarEndNarrow;
        return end;
    }
    if (usa + csa == 0) return std::nullopt;
    // Integer percent: 2 of 3 gives 66. The CSA bound is checked first.
    const int64_t share = usa * 100 / (usa + csa);
    if (share <= usaLowerBound) return WarEnd{2, WarEndEarly};
    if (share >= usaUpperBound) return WarEnd{1, WarEndEarly};
    return std::nullopt;
}

// --- the opponent -------------------------------------------------------------------------------

uint8_t CampaignWar::reportStuckUnit(Formation* formation) {
    // Gives 0 when there is no opponent.
    return opponent ? uint8_t(opponent->forgetFormation(formation)) : 0;
}

bool CampaignWar::releaseComputerUnit(Formation* formation, bool forgetWhereSent) {
    if (!opponent) return false;
    return forgetWhereSent ? opponent->releaseFormation(formation) : opponent->forgetFormation(formation);
}

void CampaignWar::computerBeatenBy(Formation* winners) {
    if (opponent) opponent->freeWinners(winners);
}

void CampaignWar::computerHeldOff(Formation* group, const Encounter& battle) {
    if (opponent) opponent->heldOffAtPlace(group, battle);
}

// --- the work file ------------------------------------------------------------------------------

const char* CampaignWar::makeWorkFilePath() {
    char path[WorkPathSize];
    // The work file always has the same name inside WorkDirectory, which is created after the path
    // is set and before anything is written.
    std::snprintf(path, sizeof path, "%s\\workfile.tmp", WorkDirectory);
    workFilePath = path;
    platform::makeDirectory(WorkDirectory);
    return workFilePath.c_str();
}

// Turns formation links into indices so they can outlast the places that putAwayForBattle frees.
void saveFormationLinks(CampaignWorld& world) { world.sides.linksToIndices(world.places); }

void restoreFormationLinks(CampaignWorld& world) {
    world.sides.linksFromIndices(world.places);
    for (Formation* root = world.sides.first; root; root = root->nextSibling) relinkPlaces(root->firstChild);
}

CampaignWorld* CampaignWar::saveWorkFile(Encounter*) {
    writeWorkFile();
    return putAwayForBattle();
}

void CampaignWar::writeWorkFile() {
    // Any earlier work file goes first. A failed write removes the partial file and rethrows.
    removeWorkFile(workFilePath);
    makeWorkFilePath();
    try {
        writeTemporaryCampaign(workFilePath.c_str(), *this);
    } catch (...) {
        dropWorkFile();
        throw;
    }
}

void CampaignWar::dropWorkFile() { removeWorkFile(workFilePath); }

CampaignWorld* CampaignWar::putAwayForBattle() {
    // Kept so restoreWorkFile can tell how far the battle moved the points.
    pointsAtBattle_ = points;
    slotsAtBattle_.clear();
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        const Facility* place = world->places.find(id);
        // The slots are indexed by place id; a missing id gets an empty slot.
        slotsAtBattle_.push_back(place ? PlaceSlots{place->garrison, place->besieger} : PlaceSlots{});
    }
    // Links must become indices before freePlaces runs.
    saveFormationLinks(*world);
    world->railNetwork.clear();
    world->waterNetwork.clearForBattle();
    world->freePlaces();
    world->railLinks.clear();
    world->freeStates();
    world->buildQueue.clear();
    return world.get();
}

void CampaignWar::restoreWorkFile() {
    if (workFilePath.empty()) return;
    // What the battle moved since the campaign went into the file is not in the file.
    const VictoryPoints moved{points.csa - pointsAtBattle_.csa, points.usa - pointsAtBattle_.usa};
    readCampaignScenarioStatics(CampaignStartFile, *world);
    readTemporaryCampaign(workFilePath.c_str(), *this);
    removeWorkFile(workFilePath);
    // Links first, then slots, since the slots need the relinked formations.
    restoreFormationLinks(*world);
    restorePlaceSlots();
    points.csa += moved.csa;
    points.usa += moved.usa;
    balance = balanceOf(points);
}

void CampaignWar::restorePlaceSlots() {
    std::vector<PlaceSlots> slots;
    slots.swap(slotsAtBattle_);
    // A campaign read back from a saved battle has no slots of its own: the rule's stay.
    if (slots.size() != world->places.count()) return;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        Facility* place = world->places.find(id);
        if (!place) continue;
        // A slot that was empty at battle time is cleared even if relinking set it.
        if (!slots[id].garrison) place->garrison = nullptr;
        if (!slots[id].besieger) place->besieger = nullptr;
    }
    // A slot comes back only to a formation still in the tree and still attached there so.
    std::function<void(Formation*)> walk = [&](Formation* f) {
        for (; f; f = f->nextSibling) {
            // A formation with no place gets slots.size(), which falls outside the slots and is
            // skipped.
            const uint16_t id = f->place ? world->places.indexOf(f->place) : uint16_t(slots.size());
            if (id < slots.size() && f->level < LevelRegiment) {
                Facility* place = f->place;
                const PlaceSlots& s = slots[id];
                if (f == s.garrison && f->attachment == AttachedGarrison) place->garrison = f;
                if (f == s.besieger && f->attachment == AttachedBesieging) place->besieger = f;
            }
            walk(f->firstChild);
        }
    };
    for (Formation* root = world->sides.first; root; root = root->nextSibling) walk(root->firstChild);
}

// --- the digest ---------------------------------------------------------------------------------

uint64_t campaignHash(const CampaignWar& war) {
    Digest d;
    // A war with no world hashes its world as 0.
    d.u64(war.world ? worldHash(*war.world) : 0);
    // Not firstAdvance: it only restarts the night clock's tick count, which a save cannot keep.
    d.u32(uint32_t(war.clock.day) | uint32_t(war.flags) << 16);
    d.u32(war.clock.timeOfDay);
    d.u32(uint32_t(war.points.usa));
    d.u32(uint32_t(war.points.csa));
    d.u32(uint32_t(war.usaLowerBound) | uint32_t(war.usaUpperBound) << 8 | uint32_t(war.balance) << 16);
    // The opponent's fields are hashed only when there is an opponent.
    if (war.opponent) d.u32(uint32_t(war.opponent->personality) | uint32_t(war.opponent->forces.armyMask) << 8);
    return d.value;
}
