// The running strategic campaign: the war (CampaignWar: its world, clock, points, opponent and
// work file) and what the campaign screens share (status bar, side panel, map view state,
// order markers, the open screen and its report sink). One campaign is current at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "campaign/places/order_marker.h"
#include "campaign/world/campaign_war.h"

class ClockWidget;
class Dialog;
class Encounter;
class Facility;
class LayeredGroup;
class MapView;
class TextPanel;
class Viewport;

// The map view's state, kept while no campaign screen shows it.
struct MapViewState {
    uint8_t mode = 0;                                  // 0: the whole map
    MapPoint centre{1200 * MapUnit, 850 * MapUnit};    // the middle of the map
    uint8_t unitOrdersMode = 0;                        // 0, or all bits set
};

// Where the movement screen shows the reports of the day (battle results, finished builds).
class CampaignReportSink {
public:
    virtual ~CampaignReportSink() = default;
    // The text with one button; returns when the player has read it.
    virtual void showReport(const char* text, const char* button) = 0;
    // A battle's or an assault's report with its caption, the place assaulted (or null), a
    // second object and the encounter; shown as a plain report unless the screen does more.
    virtual void showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place,
                                  void* second, Encounter* encounter) {
        showReport(text, caption);
    }
};

class CampaignGame;

// What the day loop tells the program; each entry stays null until the program fills it.
struct CampaignScreenHooks {
    // At the start of every night, before the orders screen opens: the program records the
    // campaign (a headless run's world hash).
    void (*nightBegins)(const CampaignGame& game) = nullptr;
    // After the orders screen saved the campaign: what was saved, to compare with its load.
    void (*campaignSaved)(const CampaignGame& game) = nullptr;
};
extern CampaignScreenHooks campaignScreenHooks;

class CampaignGame : public CampaignWar {
public:
    // A new campaign's starting state (see CampaignWar), the status bar and side panel on the
    // screen (when there is one), and the music paused while the campaign lives unless the
    // machine has memory to spare.
    CampaignGame();
    // The side panel, the status bar, the open screen and the order markers go, then the war;
    // the music resumes if the campaign paused it.
    ~CampaignGame() override;

    // The orders phase's clock step: the game ticks since the last step (none at the first
    // step, ten seconds' worth at most) at the clock's rate; reaching 07:00 ends the night
    // there exactly.
    void advanceClockByTicks();

    // Once at the end of every day: when the war ends the end-of-war screen shows it, and the
    // result is true. The operations that drive a screen are defined beside it (this one in
    // screens/end_game_screen.cpp, the map view's in screens/map_view.cpp): the game object
    // includes no screen.
    bool checkEndOfWar();

    // The map items into the view's layer lists: states, water nodes, places, the formations
    // that stand apart (unless the view is collecting its background) and the order markers.
    void fillMapView(MapView& view);
    // The items fillMapView hands on, in its order; the formations only when asked. Of the
    // side trees, children come before their parent and regiments are looked at but not
    // below; a formation is handed on when it is independent or selected.
    void forEachMapItem(bool withFormations, const std::function<void(MapItem*)>& visit);
    // The side panel's empty backdrop of the player's side.
    void drawSidePanel();
    // The open map view redraws.
    void redrawMapView();
    // The rules' reports: to the open screen's report sink; a battle's report without one in
    // a message box. A report while no sink listens (at night) waits for the next one, when
    // there is a screen at all.
    void showReport(const char* text, const char* button) override;
    // The reports that waited, told to the sink that now listens.
    void tellHeldReports();
    // The reports that waited, each once: a saved game holds none of them, so the screen that
    // saves tells them first.
    std::vector<std::pair<std::string, std::string>> takeHeldReports() { return std::exchange(heldReports_, {}); }
    void showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place, void* second,
                          Encounter* encounter) override;

    MapView* mapView = nullptr;                  // the open screen's, not owned
    MapViewState viewState;
    OrderMarkerList orderMarkers;
    LayeredGroup* sidePanelGroup = nullptr;      // the orders screen's, not owned
    std::unique_ptr<TextPanel> statusBar;
    std::unique_ptr<Viewport> sidePanel;
    CampaignReportSink* reportSink = nullptr;    // part of the open screen
    std::unique_ptr<Dialog> currentScreen;
    ClockWidget* clockWidget = nullptr;          // the open screen's, not owned
    uint8_t showAllWaterNodes = 0;

private:
    bool pausedMusic_ = false;
    std::vector<std::pair<std::string, std::string>> heldReports_;  // text and button
};

// The campaign that is current, null when there is none. The program and the loader replace
// it; the one replaced is destroyed then.
extern CampaignGame* currentCampaign;
// The campaign becomes current (null: none), and the one current so far is destroyed.
void makeCurrentCampaign(std::unique_ptr<CampaignGame> campaign);

// The current campaign world's side trees, null without a campaign: what the order messages
// act on while no battle runs.
SideList* campaignSideList();
