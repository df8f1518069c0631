#include "campaign/screens/map_controller.h"

#include "campaign/screens/map_view.h"
#include "campaign/screens/modes/city_mode.h"
#include "campaign/screens/modes/unit_orders_mode.h"
#include "framework/toolkit/dialog.h"

MapMode::MapMode(MapController* controller) : controller(controller), savedCursor(controller->screen->defaultCursor) {}

MapMode::~MapMode() { setCursor(savedCursor); }

void MapMode::setCursor(int8_t shape) {
    controller->screen->passCursor = shape;
    controller->screen->defaultCursor = shape;
}

int8_t MapMode::defaultCursor() const { return controller->screen->defaultCursor; }

Dialog* MapMode::screen() const { return controller->screen; }

MapController::MapController(Dialog* screen) : screen(screen), savedDefaultCursor(screen->defaultCursor) {
    screen->passCursor = CursorPlain;
    screen->defaultCursor = CursorPlain;
    setMode(false);
}

MapController::~MapController() {
    mode.reset();
    screen->passCursor = savedDefaultCursor;
    screen->defaultCursor = savedDefaultCursor;
}

void MapController::setMode(bool unit) {
    mode.reset();
    flags = uint8_t((flags & ~ControllerUnitMode) | (unit ? ControllerUnitMode : 0));
    if (unit)
        mode = std::make_unique<UnitOrdersMode>(this);
    else
        mode = std::make_unique<CityMode>(this);
}

void MapController::orderUnit(Formation* formation, bool openPanel) {
    // The choice reached the map this pass: the mode's idle must not take it back at once.
    flags |= ControllerEventSeen;
    setMode(true);
    static_cast<UnitOrdersMode*>(mode.get())->selectFormation(formation, openPanel);
}

void MapController::handleEvent(MapView* view, InputEvent* event, Dialog* dialog, const MapPoint& at) {
    flags |= ControllerEventSeen;
    if (!(flags & ControllerZoomPick)) {
        if (mode) mode->handleEvent(view, event, dialog, at);
        return;
    }
    if (event->buttons) {
        view->setMode(MapDetailView, at);
        view->markForRedraw();
        togglePick();
    }
}

void MapController::togglePick() {
    if (flags & ControllerZoomPick) {
        flags &= uint8_t(~ControllerZoomPick);
        screen->passCursor = pickSavedCursor;
        screen->defaultCursor = pickSavedCursor;
    } else {
        flags |= ControllerZoomPick;
        pickSavedCursor = screen->defaultCursor;
        screen->passCursor = CursorZoomPick;
        screen->defaultCursor = CursorZoomPick;
    }
}
