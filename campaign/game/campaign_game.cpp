/*
 * Implements the campaign's life, clock step, map walk and report routing. The constructor pauses
 * the jukebox and builds the status bar and side panel on the screen image; the destructor takes
 * them down and resumes only music it paused. makeCurrentCampaign keeps ownership in one static
 * owner and mirrors it into currentCampaign. Reports go to the open screen's sink, or wait in
 * heldReports_ until tellHeldReports or takeHeldReports empties them.
 */
#include "campaign/game/campaign_game.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "campaign/digest.h"
#include "framework/core/tick_timer.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/screen.h"
#include "framework/sound/music_jukebox.h"
#include "framework/toolkit/dialog.h"
#include "shell/options/game_options.h"
#include "shell/screens/clock_widget.h"
#include "shell/screens/text_panel.h"

// Always the owner's raw pointer; only makeCurrentCampaign sets it.
CampaignGame* currentCampaign = nullptr;
CampaignScreenHooks campaignScreenHooks;

namespace {

// Status bar across the top, 518 wide; the side panel starts at x 518 and is 122 wide, so both end
// at x 640.
const Box StatusBarBox{0, 0, 518, 22};
const Box SidePanelBox{518, 0, 122, 312};

// Function-local static, so the owner exists before its first use.
std::unique_ptr<CampaignGame>& currentCampaignOwner() {
    static std::unique_ptr<CampaignGame> owner;
    return owner;
}

// True only with options loaded, memory15 equal to 0 and a jukebox present.
bool musicPausedByCampaign() { return gameOptions && gameOptions->memory15 == 0 && gameOptions->jukebox; }

// The formations children first, down to brigades; those that stand apart on the map.
void visitFormations(Formation* f, const std::function<void(MapItem*)>& visit) {
    // Recurses into children only while the level is at most LevelBrigade, so children are visited
    // before their parent; a side root itself is never visited.
    if (f->firstChild && f->level <= LevelBrigade)
        for (Formation* c = f->firstChild; c; c = c->nextSibling) visitFormations(c, visit);
    if (f->level != LevelSide && (f->isIndependent() || f->selected())) visit(f);
}

} // namespace

// --- life ---------------------------------------------------------------------------------------

CampaignGame::CampaignGame() {
    if (musicPausedByCampaign()) {
        gameOptions->jukebox->pause();
        // Recorded so the destructor resumes only music this campaign paused.
        pausedMusic_ = true;
    }
    // Without a screen image both panels stay null, which drawSidePanel checks.
    if (::currentScreen && ::currentScreen->image) {
        Image* image = ::currentScreen->image->image;
        statusBar = std::make_unique<TextPanel>(image, StatusBarBox);
        sidePanel = std::make_unique<Viewport>(image, SidePanelBox);
    }
}

CampaignGame::~CampaignGame() {
    sidePanel.reset();
    statusBar.reset();
    // Cleared before currentScreen goes, because the sink is part of that screen.
    reportSink = nullptr;
    currentScreen.reset();
    orderMarkers.deleteAll();
    if (pausedMusic_ && gameOptions && gameOptions->jukebox) gameOptions->jukebox->resume();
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

// --- the clock ----------------------------------------------------------------------------------

void CampaignGame::advanceClockByTicks() {
    // Without a timer now equals lastTick, so no time passes; unsigned subtraction survives wrap,
    // e.g. lastTick 0xFFFFFFF0 and now 0x10 give 0x20.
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
    // A step that overshoots into daytime, say to 07:03, is snapped back to MorningTime and ends
    // the night.
    if (clock.timeOfDay >= MorningTime && clock.timeOfDay < EveningTime) {
        flags &= uint8_t(~CampaignNight);
        clock.setTimeOfDay(MorningTime);
        refreshDate();
    }
    if (clockWidget) clockWidget->markIfMoved();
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

void CampaignGame::drawSidePanel() {
    if (sidePanel) drawSidePanelBackdrop(*sidePanel);
}

// Without a sink or a screen the report is dropped; null strings are held as empty.
void CampaignGame::showReport(const char* text, const char* button) {
    if (reportSink)
        reportSink->showReport(text, button);
    else if (::currentScreen)
        heldReports_.emplace_back(text ? text : "", button ? button : "");
}

void CampaignGame::tellHeldReports() {
    if (!reportSink) return;
    // takeHeldReports empties the list first, so each report is told once.
    for (const auto& [text, button] : takeHeldReports()) reportSink->showReport(text.c_str(), button.c_str());
}

void CampaignGame::showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place,
                                    void* second, Encounter* encounter) {
    if (reportSink)
        reportSink->showBattleReport(text, caption, flag, place, second, encounter);
    else
        runMessageBox(nullptr, text, caption);
}
