// The night's orders screen "CampaignOrder": the map with the controller through which the
// player gives orders, the side panel with the organisation and mode buttons, the clock, the
// exit, options and save buttons and the status bar with the victory gauge. Its poll runs the
// campaign clock from 20:00 to 07:00 and closes the screen with result 1 at 07:00; linked
// machines keep their clocks equal with CampaignClock messages, each taking the later one.
#pragma once
#include <cstdint>
#include <string>

#include "campaign/game_time.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/campaign_status_screen.h"

class LayeredGroup;
class MapView;
class ClockWidget;

// The screen's result when the night ended at 07:00 (or both players ended it at the clock).
constexpr int32_t OrdersNightOver = 1;
// Its result when the players agreed to leave the campaign (the Exit button's).
constexpr int32_t OrdersLeave = -2;
// Linked machines exchange the clock every ten game minutes.
constexpr uint32_t ClockMessageInterval = 60000;

// The children, in order.
enum OrdersChild : int {
    OrdersSidePanel = 0,
    OrdersMapView,
    OrdersZoom,
    OrdersKeyLeft,
    OrdersKeyRight,
    OrdersKeyUp,
    OrdersKeyDown,
    OrdersExit,
    OrdersClock,
    OrdersOptions,
    OrdersSave,
    OrdersEscape,
    OrdersChildCount
};

class OrdersScreen : public CampaignStatusScreen {
public:
    // The children, the campaign's pointers to them, the controller in the mode of last night,
    // then the "CampaignOrder" sync point.
    OrdersScreen();
    // The sync point; the campaign keeps the view's scale, centre and the controller's mode.
    ~OrdersScreen() override;

    void draw() override;
    void poll() override;
    void onMessage(LinkMessage* message) override;
    void saveGameAs(const char* name) override;
    bool savesGames() const override { return true; }

    MapView* mapView() const;
    // Whether the screen's passes now wait for nothing but input and the night's clock: nothing
    // to draw or show, no key, event or message waiting, the map's mode at rest, every idle task
    // waiting.
    bool atRest() const;
    // A timer routine's turn while the night rests (platform::restUntil): the clock steps as a
    // pass would step it at a new tick; true when a pass is owed (07:00, a clock message due,
    // an idle task with work).
    bool restTick();

    MapController controller;
    GameTime nextClockMessage;
    uint8_t backgroundColour = 0;
    // What the player was told when a save failed, empty while none has.
    std::string lastSaveFailure;
};

// The night's clock follows the peer's CampaignClock message when the peer's is ahead, up to
// the end of the night being played (the next 07:00) and never beyond; true when it moved.
class CampaignGame;
struct LinkMessage;
bool followPeerClock(CampaignGame& game, const LinkMessage& message);
// What the orders screen does with a message other than a screen result: the clock (19), the
// orders given on the map (15 to 17) and the reorganisations (22 to 27); true when the map
// changed.
bool applyOrdersMessage(CampaignGame& game, const LinkMessage& message);
