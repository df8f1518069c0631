// City mode of the orders screen's map: the pointer highlights the nearest place and shows its
// panel; a left click on a place of the player's side opens its build panel, whose rows are
// hot spots: a build's amount is asked and the order sent as its link message (CityBuild), made
// when it comes back; a group row opens the buttons of its regiments or ships.
#pragma once
#include <cstdint>

#include "campaign/screens/map_controller.h"
#include "campaign/screens/modes/facility_panel.h"
#include "framework/graphics/rect.h"
#include "framework/toolkit/widget.h"

class Facility;

class CityMode : public MapMode {
public:
    explicit CityMode(MapController* controller);
    // An open build panel closes and the highlight goes.
    ~CityMode() override;

    void handleEvent(MapView* view, InputEvent* event, Dialog* screen, const MapPoint& at) override;
    void idle() override;
    bool atRest() const override { return !refreshPending; }

    void highlight(Facility* place);
    void openPanel();
    void closePanel();
    // The kind's amount is asked and its order sent; true when it was.
    bool orderBuild(uint8_t kind, Dialog* screen);

    uint8_t panelOpen = 0;
    uint8_t refreshPending = 1;
    Facility* highlighted = nullptr;
    // How often the map's items were searched for the place nearest the pointer.
    uint32_t searches = 0;

private:
    // The nearest place found at the last search, where the pointer stood and which items the
    // view held then: while neither moves, the search would find it again.
    Facility* nearest_ = nullptr;
    Point searchedAt_;
    uint32_t searchedItems_ = 0;
    bool searched_ = false;
};

// The build panel: the place's panel with a hot spot on each row that can be built.
class CityBuildPanel : public WidgetGroup {
public:
    CityBuildPanel(Widget* parent, CityMode* mode);
    void rebuild();
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;

    CityMode* mode;
    FacilityPanelState state;
    uint8_t redrawCountdown = 0;
};
