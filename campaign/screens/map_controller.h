// The map interaction controller of the orders screen: it owns the mode in which the player
// works on the map (city mode or unit-orders mode), switches between them, receives the clicks
// and pointer moves of the map view and runs the zoom pick, in which the next click on the map
// chooses where the detail view opens. It sets the pointer shapes through the screen's cursor
// fields.
#pragma once
#include <cstdint>
#include <memory>

#include "campaign/map_point.h"
#include "data/art/mice.h"

class Dialog;
class Formation;
class MapController;
class MapView;
struct InputEvent;

// MapController::flags
constexpr uint8_t ControllerZoomPick = 0x01;
constexpr uint8_t ControllerUnitMode = 0x02;
constexpr uint8_t ControllerEventSeen = 0x04;  // an event reached the map this pass

// Pointer shapes of the modes.
constexpr int8_t CursorPlain = mousepointer::Plain;
constexpr int8_t CursorZoomPick = mousepointer::ZoomPick;
constexpr int8_t CursorCityMode = mousepointer::CityMode;
constexpr int8_t CursorUnitMode = mousepointer::OrdersMode;

// Sprites of the mode button.
constexpr int UnitModeButtonSprite = 144;
constexpr int CityModeButtonSprite = 51;

class MapMode {
public:
    explicit MapMode(MapController* controller);
    // The screen's pointer as it was when the mode began.
    virtual ~MapMode();
    MapMode(const MapMode&) = delete;
    MapMode& operator=(const MapMode&) = delete;

    virtual void handleEvent(MapView* view, InputEvent* event, Dialog* screen, const MapPoint& at) {}
    // A pass of the screen in which the map received no event.
    virtual void idle() {}
    // Whether the mode's passes now wait for nothing but input: false while something of its
    // own is to come (a panel to draw, a pause to run out).
    virtual bool atRest() const { return true; }

    void setCursor(int8_t shape);
    int8_t defaultCursor() const;
    Dialog* screen() const;

    MapController* controller;
    int8_t savedCursor;
};

class MapController {
public:
    // City mode, no zoom pick; the screen's cursors start plain.
    explicit MapController(Dialog* screen);
    // The screen's cursors as they were before the controller.
    ~MapController();
    MapController(const MapController&) = delete;
    MapController& operator=(const MapController&) = delete;

    // The old mode goes first, so its open panel closes before the new one begins.
    void setMode(bool unitMode);
    void toggleMode() { setMode(!unitMode()); }
    bool unitMode() const { return flags & ControllerUnitMode; }
    // Unit-orders mode on the formation (chosen on the organisation screen), its order panel
    // open with openPanel.
    void orderUnit(Formation* formation, bool openPanel);
    // The map view's pane hands every event over the map here.
    void handleEvent(MapView* view, InputEvent* event, Dialog* screen, const MapPoint& at);
    // Starts the zoom pick, or ends it when it runs.
    void togglePick();
    int modeButtonSprite() const { return unitMode() ? UnitModeButtonSprite : CityModeButtonSprite; }

    std::unique_ptr<MapMode> mode;
    Dialog* screen;
    int8_t savedDefaultCursor;
    int8_t pickSavedCursor = CursorPlain;
    uint8_t flags = 0;
};
