// The map view: its window held on the map, scrolling by steps that stop at the edges, the
// background read again only when the view moved, clicks handed to the controller as map
// positions, and the zoom pick.
#include <gtest/gtest.h>

#include "campaign/screens/map_controller.h"
#include "campaign/screens/map_view.h"
#include "framework/toolkit/dialog.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;
using world_test::at;

class MapViewTest : public CampaignScreensTest {};

MapPoint half(int x2, int y2) { return {x2 * MapUnit / 2, y2 * MapUnit / 2}; }

TEST_F(MapViewTest, TheDetailWindowIsHeldOnTheMap) {
    Dialog screen;
    struct Case {
        MapPoint wished, centre;
    };
    const Case cases[] = {{at(0, 0), half(486, 331)},
                          {at(2400, 1700), half(4314, 3069)},
                          {at(1200, 850), at(1200, 850)}};
    for (const Case& c : cases) {
        MapView view(&screen, nullptr, MapDetailView, c.wished);
        EXPECT_EQ(view.centre, c.centre);
        EXPECT_EQ(view.pane, DetailPaneSize);
    }
    MapView whole(&screen, nullptr, MapWholeView, at(10, 10));
    EXPECT_EQ(whole.origin, MapPoint{});
    EXPECT_EQ(whole.centre, at(1200, 850));
}

TEST_F(MapViewTest, ScrollingStopsAtTheEdgesAndReadsTheMapOnlyWhenTheViewMoved) {
    Dialog screen;
    MapView view(&screen, nullptr, MapDetailView, at(0, 0));
    const uint32_t loads = view.backgroundLoads;
    view.scrollBy(-1, 0);
    view.scrollBy(0, -1);
    EXPECT_EQ(view.origin, MapPoint{});
    EXPECT_EQ(view.backgroundLoads, loads);
    view.scrollBy(1, 1);
    EXPECT_EQ(view.origin, at(120, 120));
    EXPECT_EQ(view.backgroundLoads, loads + 1);
    EXPECT_EQ(view.mapToScreen(at(125, 130)), Point(5, 10));
    EXPECT_EQ(view.screenToMap(Point(5, 10)), at(125, 130));
}

TEST_F(MapViewTest, AClickDuringTheZoomPickOpensTheDetailViewThereAndNeverReachesTheMode) {
    Dialog screen;
    screen.defaultCursor = 1;
    MapController controller(&screen);
    MapView view(&screen, &controller, MapWholeView, at(1200, 850));
    controller.togglePick();
    EXPECT_EQ(screen.defaultCursor, CursorZoomPick);
    InputEvent move;
    move.inside = 1;
    controller.handleEvent(&view, &move, &screen, at(600, 400));
    EXPECT_EQ(view.mode, MapWholeView);
    InputEvent click = move;
    click.buttons = 1;
    controller.handleEvent(&view, &click, &screen, at(600, 400));
    EXPECT_EQ(view.mode, MapDetailView);
    EXPECT_EQ(view.centre, at(600, 400));
    EXPECT_EQ(screen.defaultCursor, CursorCityMode);
    // Twice without a click ends the pick with the pointer as it was.
    controller.togglePick();
    controller.togglePick();
    EXPECT_EQ(screen.defaultCursor, CursorCityMode);
    EXPECT_FALSE(controller.flags & ControllerZoomPick);
    controller.toggleMode();
    EXPECT_EQ(screen.defaultCursor, CursorUnitMode);
    EXPECT_EQ(controller.modeButtonSprite(), UnitModeButtonSprite);
}

TEST_F(MapViewTest, ThePaneIsTheBackgroundWithTheItemsOverIt) {
    CampaignGame& game = newCampaign();
    Dialog screen;
    MapView view(&screen, nullptr, MapWholeView, at(1200, 850));
    game.mapView = &view;
    Viewport pane(&screenImage(), Box(0, 22, 486, 350));
    view.drawPane(pane);
    int map = 0, other = 0;
    for (int y = 22; y < 22 + 340; ++y)
        for (int x = 0; x < 480; ++x) (pixel(x, y) == MapInk ? map : other)++;
    EXPECT_GT(map, 100000);
    EXPECT_GT(other, 20);  // the places and formations
    game.mapView = nullptr;
}

} // namespace
