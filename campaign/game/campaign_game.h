// The running strategic campaign: its world, the campaign clock with its night and morning,
// the victory points of both sides with the early-victory window and the end-of-war test, the
// computer opponent of a one-player game, what the campaign screens share (status bar, side
// panel, map view state, order markers) and, while a tactical battle of the campaign is
// fought, the work file that holds the rest of the campaign. One campaign is current at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "campaign/game_time.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/world/campaign_world.h"
#include "campaign/places/order_marker.h"
#include "shell/screens/calendar_date.h"

class ClockWidget;
class Dialog;
class Encounter;
class Facility;
class LayeredGroup;
class MapView;
class TextPanel;
class Viewport;

constexpr const char* CampaignStartFile = "gamedata\\start.cam";
constexpr const char* WorkDirectory = "work";

// CampaignGame::flags
constexpr uint8_t CampaignNight = 0x01;  // the orders phase runs

// The day's movement runs from 07:00 to 20:00.
constexpr uint32_t MorningTime = 7 * CentisecondsPerHour;
constexpr uint32_t EveningTime = 20 * CentisecondsPerHour;
// A stall of the orders screen advances the clock by at most this many ticks.
constexpr uint32_t MaxClockStepTicks = 800;

// The early-victory factor of each level of realism setting 8, in percent; the player of a
// one-player game always has the last.
constexpr int EarlyVictoryLevels = 5;
constexpr uint8_t earlyVictoryFactor[EarlyVictoryLevels] = {50, 46, 42, 38, 33};
constexpr uint8_t PlayerEarlyVictoryFactor = 33;

// The war ends on 8 November 1864 at the latest.
constexpr uint16_t LastDayOfWar = 8;
constexpr uint8_t LastMonthOfWar = 10;
constexpr uint16_t LastYearOfWar = 1864;

// How the war ended.
enum WarEndKind : uint8_t {
    WarEndNarrow = 0,    // on the last day, by less than two to one
    WarEndDecisive = 1,  // on the last day, by two to one or more
    WarEndEarly = 2,     // a side's share fell to its bound
};

struct WarEnd {
    uint8_t winner = 0;  // 1 or 2
    uint8_t kind = WarEndNarrow;

    friend bool operator==(const WarEnd&, const WarEnd&) = default;
};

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

// What the game object needs of the campaign screens and the program; each entry is filled by
// them when they exist, and stays null until then.
struct CampaignScreenHooks {
    // The end-of-war screen with the winner and the kind of ending; returns when the player
    // has left it.
    void (*showEndGame)(uint8_t winner, uint8_t kind) = nullptr;
    // At the start of every night, before the orders screen opens: the program records the
    // campaign (a headless run's world hash).
    void (*nightBegins)(const CampaignGame& game) = nullptr;
};
extern CampaignScreenHooks campaignScreenHooks;

class CampaignGame {
public:
    // A new campaign's starting state: night at 20:00 on 12 April 1861, the first clock step
    // to come, no world yet, the status bar and side panel on the screen (when there is one),
    // and the music paused while the campaign lives unless the machine has memory to spare.
    CampaignGame();
    // The work file goes, then the opponent, the side panel, the status bar, the world, the
    // open screen and the order markers; the music resumes if the campaign paused it.
    ~CampaignGame();
    CampaignGame(const CampaignGame&) = delete;
    CampaignGame& operator=(const CampaignGame&) = delete;

    // A new campaign: a new world with its terrain and the whole scenario, the computer
    // opponent of a one-player game set up for a new game, and the victory shares.
    void createNewWorld();
    // For a saved battle of a campaign: a new world with its terrain and, in a one-player
    // game, a new opponent; the rest comes from the saved game's work file.
    void createWorld();
    // For a saved campaign: as createWorld, with the scenario's fixed parts read before the
    // opponent is made; the saved game supplies the rest.
    void createWorldFromStartFile();
    // After a saved campaign was read: the date from the clock read, the opponent set up again without new draws, the shares
    // computed when the USA has no points, the balance recomputed when it is 0. Returns the
    // balance.
    uint8_t resumeAfterLoad();

    // The orders phase's clock step: the game ticks since the last step (none at the first
    // step, ten seconds' worth at most) at the clock's rate; reaching 07:00 ends the night
    // there exactly.
    void advanceClockByTicks();
    // The night ends: 07:00, the next day when it is later already.
    void startMorning();
    // The clock broken down into the date.
    void refreshDate();

    // The points of both sides from the places' owners and values, the early-victory bounds
    // and the balance.
    void computeVictoryShares();
    // The verdict of the end-of-war test on today's date and points, none while the war goes
    // on.
    std::optional<WarEnd> endOfWar() const;
    // Once at the end of every day: when the war ends the end-of-war screen shows it, and the
    // result is true.
    bool checkEndOfWar();
    // The USA share of all points in 1/256, rounded, held within 0 to 255; half when there are
    // no points (or only negative ones).
    static uint8_t balanceOf(const VictoryPoints& points);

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
    // A formation found no way on: the opponent forgets its plan for it. Its answer, else 0.
    uint8_t reportStuckUnit(Formation* formation);
    // Rules outside the opponent replaced the formation's orders: the opponent of a one-player
    // game plans its group afresh. False without an opponent or when it had no plan to drop.
    bool releaseComputerUnit(Formation* formation);
    // A battle's report: to the open screen's report sink, else in a message box.
    void showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place, void* second,
                          Encounter* encounter);

    // "work\workfile.tmp", with the directory made when it is missing; kept as the path.
    const char* makeWorkFilePath();
    // Before a tactical battle: the campaign's changing parts to the work file, the place
    // links of the formations saved as ids, and everything of the world but its side trees,
    // terrain and encounters freed. Returns the world the battle uses.
    CampaignWorld* saveWorkFile(Encounter* encounter);
    // After the battle: the scenario's fixed parts and the work file read back, the file
    // deleted and the place links restored. Points the battle moved are kept. Nothing without
    // a work file.
    void restoreWorkFile();

    uint32_t lastTick = 0;
    std::string workFilePath;  // empty: none
    uint8_t flags = CampaignNight;
    std::unique_ptr<CampaignWorld> world;
    std::unique_ptr<ComputerOpponent> opponent;  // null in a two-player game
    MapView* mapView = nullptr;                  // the open screen's, not owned
    MapViewState viewState;
    OrderMarkerList orderMarkers;
    LayeredGroup* sidePanelGroup = nullptr;      // the orders screen's, not owned
    std::unique_ptr<TextPanel> statusBar;
    std::unique_ptr<Viewport> sidePanel;
    CampaignReportSink* reportSink = nullptr;    // part of the open screen
    std::unique_ptr<Dialog> currentScreen;
    GameClock clock;
    CalendarDate date;
    ClockWidget* clockWidget = nullptr;          // the open screen's, not owned
    uint8_t firstAdvance = 1;
    uint8_t showAllWaterNodes = 0;
    VictoryPoints points;
    uint8_t usaLowerBound = 0;
    uint8_t usaUpperBound = 0;
    uint8_t balance = 0;

private:
    void makeOpponent(bool restoring);
    // The points when the campaign went into the work file.
    VictoryPoints pointsAtBattle_;
    bool pausedMusic_ = false;
};

// The campaign that is current, null when there is none. The program and the loader replace
// it; the one replaced is destroyed then.
extern CampaignGame* currentCampaign;
// The campaign becomes current (null: none), and the one current so far is destroyed.
void makeCurrentCampaign(std::unique_ptr<CampaignGame> campaign);
// The current campaign when the world is its world, else null (a world on its own, as the
// tests and the battle's copy make).
CampaignGame* campaignOwning(const CampaignWorld& world);

// The current campaign world's side trees, null without a campaign: what the order messages
// act on while no battle runs.
SideList* campaignSideList();

// The formations' place links become place ids, for every side tree.
void saveFormationLinks(CampaignWorld& world);
// Back from ids, for every side tree, parents first; a formation above regiment level holding
// or besieging a place becomes its garrison or besieger again unless a higher echelon holds it.
void restoreFormationLinks(CampaignWorld& world);

// A digest of the campaign: its world, clock, points, bounds, balance and the opponent's
// personality and army mask.
uint64_t campaignHash(const CampaignGame& game);
