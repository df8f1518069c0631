#include "campaign/game/campaign_game.h"

#include <algorithm>
#include <cstdio>

#include "campaign/digest.h"
#include "campaign/files/campaign_files.h"
#include "campaign/screens/map_view.h"
#include "framework/core/tick_timer.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/screen.h"
#include "framework/sound/music_jukebox.h"
#include "framework/toolkit/dialog.h"
#include "platform/host_paths.h"
#include "shell/options/game_options.h"
#include "shell/screens/clock_widget.h"
#include "shell/screens/text_panel.h"

CampaignScreenHooks campaignScreenHooks;
CampaignGame* currentCampaign = nullptr;

namespace {

const Box StatusBarBox{0, 0, 518, 22};
const Box SidePanelBox{518, 0, 122, 312};
constexpr size_t WorkPathSize = 80;

std::unique_ptr<CampaignGame>& currentCampaignOwner() {
    static std::unique_ptr<CampaignGame> owner;
    return owner;
}

bool musicPausedByCampaign() { return gameOptions && gameOptions->memory15 == 0 && gameOptions->jukebox; }

void removeWorkFile(std::string& path) {
    if (path.empty()) return;
    platform::removeFile(path.c_str());
    path.clear();
}

// The formations children first, down to brigades; those that stand apart on the map.
void visitFormations(Formation* f, const std::function<void(MapItem*)>& visit) {
    if (f->firstChild && f->level <= LevelBrigade)
        for (Formation* c = f->firstChild; c; c = c->nextSibling) visitFormations(c, visit);
    if (f->level != LevelSide && (f->isIndependent() || f->selected())) visit(f);
}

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

CampaignGame::CampaignGame() {
    if (musicPausedByCampaign()) {
        gameOptions->jukebox->pause();
        pausedMusic_ = true;
    }
    lastTick = tickTimer ? uint32_t(tickTimer->tick) : 0;
    if (::currentScreen && ::currentScreen->image) {
        Image* image = ::currentScreen->image->image;
        statusBar = std::make_unique<TextPanel>(image, StatusBarBox);
        sidePanel = std::make_unique<Viewport>(image, SidePanelBox);
    }
    clock.day = CampaignStartDay;
    clock.timeOfDay = EveningTime;
    refreshDate();
}

CampaignGame::~CampaignGame() {
    removeWorkFile(workFilePath);
    opponent.reset();
    sidePanel.reset();
    statusBar.reset();
    world.reset();
    reportSink = nullptr;
    currentScreen.reset();
    orderMarkers.deleteAll();
    if (pausedMusic_ && gameOptions && gameOptions->jukebox) gameOptions->jukebox->resume();
}

void CampaignGame::makeOpponent(bool restoring) {
    if (!gameOptions || gameOptions->players != 1) return;
    opponent = std::make_unique<ComputerOpponent>();
    if (!restoring) opponent->setUp(*world, uint8_t(gameOptions->ownSide ^ 3), false);
}

void CampaignGame::createNewWorld() {
    world = std::make_unique<CampaignWorld>();
    world->loadTerrain();
    readNewCampaign(CampaignStartFile, *this);
    makeOpponent(false);
    computeVictoryShares();
}

void CampaignGame::createWorld() {
    world = std::make_unique<CampaignWorld>();
    world->loadTerrain();
    makeOpponent(true);
}

void CampaignGame::createWorldFromStartFile() {
    world = std::make_unique<CampaignWorld>();
    world->loadTerrain();
    readCampaignScenarioStatics(CampaignStartFile, *world);
    makeOpponent(true);
}

uint8_t CampaignGame::resumeAfterLoad() {
    // The clock came from the file; the date shown follows it.
    refreshDate();
    if (opponent && world && gameOptions) opponent->setUp(*world, uint8_t(gameOptions->ownSide ^ 3), true);
    if (points.usa == 0) computeVictoryShares();
    if (balance == 0) balance = balanceOf(points);
    return balance;
}

void makeCurrentCampaign(std::unique_ptr<CampaignGame> campaign) {
    std::unique_ptr<CampaignGame>& owner = currentCampaignOwner();
    // The new one is current before the old one goes, so nothing sees a destroyed campaign.
    std::unique_ptr<CampaignGame> old = std::move(owner);
    owner = std::move(campaign);
    currentCampaign = owner.get();
    old.reset();
}

SideList* campaignSideList() {
    return currentCampaign && currentCampaign->world ? &currentCampaign->world->sides : nullptr;
}

CampaignGame* campaignOwning(const CampaignWorld& world) {
    return currentCampaign && currentCampaign->world.get() == &world ? currentCampaign : nullptr;
}

// --- the clock ----------------------------------------------------------------------------------

void CampaignGame::refreshDate() { clock.toDate(date); }

void CampaignGame::advanceClockByTicks() {
    const uint32_t now = tickTimer ? uint32_t(tickTimer->tick) : lastTick;
    uint32_t elapsed = now - lastTick;
    if (firstAdvance) {
        firstAdvance = 0;
        elapsed = 0;
    } else if (elapsed > MaxClockStepTicks) {
        elapsed = MaxClockStepTicks;
    }
    lastTick = now;
    clock.advanceByTicks(elapsed);
    refreshDate();
    if (clock.timeOfDay >= MorningTime && clock.timeOfDay < EveningTime) {
        flags &= uint8_t(~CampaignNight);
        clock.setTimeOfDay(MorningTime);
        refreshDate();
    }
    if (clockWidget) clockWidget->markIfMoved();
}

void CampaignGame::startMorning() {
    flags &= uint8_t(~CampaignNight);
    clock.setTimeOfDayForward(MorningTime);
    refreshDate();
}

// --- victory ------------------------------------------------------------------------------------

uint8_t CampaignGame::balanceOf(const VictoryPoints& p) {
    const int64_t usa = held(p.usa), sum = usa + held(p.csa);
    if (sum == 0) return 128;
    return uint8_t(std::min<int64_t>((usa * 256 + sum / 2) / sum, 255));
}

void CampaignGame::computeVictoryShares() {
    VictoryPoints p;
    int64_t sum = 0;
    if (world)
        for (const auto& place : world->places) {
            if (!place) continue;
            const int32_t value = int32_t(place->objectiveValue) * VictoryPointsPerObjective;
            sum += value;
            if (place->owner() == 2)
                p.csa += value;
            else
                p.usa += value;
        }
    points = p;
    const uint8_t setting = gameOptions ? std::min<uint8_t>(gameOptions->realism[RealismVictory].value(), 4) : 0;
    int64_t f = earlyVictoryFactor[setting], g = f;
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
        usaUpperBound = uint8_t(100 - f * p.csa / sum);
        usaLowerBound = uint8_t(g * p.usa / sum);
    }
    balance = balanceOf(p);
}

std::optional<WarEnd> CampaignGame::endOfWar() const {
    const int64_t usa = held(points.usa), csa = held(points.csa);
    if (date.dayOfMonth == LastDayOfWar && date.month == LastMonthOfWar && date.year == LastYearOfWar) {
        WarEnd end;
        end.winner = usa >= csa ? 1 : 2;
        const int64_t won = end.winner == 1 ? usa : csa, lost = end.winner == 1 ? csa : usa;
        // Nothing left to the loser counts as an infinite ratio.
        end.kind = lost == 0 || won / lost >= 2 ? WarEndDecisive : WarEndNarrow;
        return end;
    }
    if (usa + csa == 0) return std::nullopt;
    const int64_t share = usa * 100 / (usa + csa);
    if (share <= usaLowerBound) return WarEnd{2, WarEndEarly};
    if (share >= usaUpperBound) return WarEnd{1, WarEndEarly};
    return std::nullopt;
}

bool CampaignGame::checkEndOfWar() {
    const std::optional<WarEnd> end = endOfWar();
    if (!end) return false;
    if (campaignScreenHooks.showEndGame) campaignScreenHooks.showEndGame(end->winner, end->kind);
    return true;
}

// --- the map and the panels ---------------------------------------------------------------------

void CampaignGame::forEachMapItem(bool withFormations, const std::function<void(MapItem*)>& visit) {
    if (!world) return;
    for (const auto& state : world->states)
        if (state) visit(state.get());
    for (const auto& node : world->waterNetwork.nodes)
        if (node) visit(node.get());
    for (const auto& place : world->places)
        if (place) visit(place.get());
    if (withFormations)
        for (Formation* root = world->sides.first; root; root = root->nextSibling) visitFormations(root, visit);
    OrderMarker* cursor;
    orderMarkers.begin(cursor);
    while (OrderMarker* marker = OrderMarkerList::next(cursor)) visit(marker);
}

void CampaignGame::fillMapView(MapView& view) {
    forEachMapItem(!view.staticPass, [&view](MapItem* item) { view.addItem(item); });
}

void CampaignGame::drawSidePanel() {
    if (sidePanel) drawSidePanelBackdrop(*sidePanel);
}

void CampaignGame::redrawMapView() {
    if (mapView) mapView->requestRedraw();
}

uint8_t CampaignGame::reportStuckUnit(Formation* formation) {
    return opponent ? uint8_t(opponent->forgetFormation(formation)) : 0;
}

bool CampaignGame::releaseComputerUnit(Formation* formation) {
    return opponent && opponent->forgetFormation(formation);
}

void CampaignGame::showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place,
                                    void* second, Encounter* encounter) {
    if (reportSink)
        reportSink->showBattleReport(text, caption, flag, place, second, encounter);
    else
        runMessageBox(nullptr, text, caption);
}

// --- the work file ------------------------------------------------------------------------------

const char* CampaignGame::makeWorkFilePath() {
    char path[WorkPathSize];
    std::snprintf(path, sizeof path, "%s\\workfile.tmp", WorkDirectory);
    workFilePath = path;
    platform::makeDirectory(WorkDirectory);
    return workFilePath.c_str();
}

void saveFormationLinks(CampaignWorld& world) { world.sides.linksToIndices(world.places); }

void restoreFormationLinks(CampaignWorld& world) {
    world.sides.linksFromIndices(world.places);
    for (Formation* root = world.sides.first; root; root = root->nextSibling) relinkPlaces(root->firstChild);
}

CampaignWorld* CampaignGame::saveWorkFile(Encounter*) {
    removeWorkFile(workFilePath);
    makeWorkFilePath();
    writeTemporaryCampaign(workFilePath.c_str(), *this);
    pointsAtBattle_ = points;
    saveFormationLinks(*world);
    world->railNetwork.clear();
    world->waterNetwork.clearForBattle();
    world->freePlaces();
    world->railLinks.clear();
    world->freeStates();
    world->buildQueue.clear();
    return world.get();
}

void CampaignGame::restoreWorkFile() {
    if (workFilePath.empty()) return;
    // What the battle moved since the campaign went into the file is not in the file.
    const VictoryPoints moved{points.csa - pointsAtBattle_.csa, points.usa - pointsAtBattle_.usa};
    readCampaignScenarioStatics(CampaignStartFile, *world);
    readTemporaryCampaign(workFilePath.c_str(), *this);
    removeWorkFile(workFilePath);
    restoreFormationLinks(*world);
    points.csa += moved.csa;
    points.usa += moved.usa;
    balance = balanceOf(points);
}

// --- the digest ---------------------------------------------------------------------------------

uint64_t campaignHash(const CampaignGame& game) {
    Digest d;
    d.u64(game.world ? worldHash(*game.world) : 0);
    d.u32(uint32_t(game.clock.day) | uint32_t(game.flags) << 16 | uint32_t(game.firstAdvance) << 24);
    d.u32(game.clock.timeOfDay);
    d.u32(uint32_t(game.points.usa));
    d.u32(uint32_t(game.points.csa));
    d.u32(uint32_t(game.usaLowerBound) | uint32_t(game.usaUpperBound) << 8 | uint32_t(game.balance) << 16);
    if (game.opponent) d.u32(uint32_t(game.opponent->personality) | uint32_t(game.opponent->forces.armyMask) << 8);
    return d.value;
}
