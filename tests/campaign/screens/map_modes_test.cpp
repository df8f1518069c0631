// The map's two modes on the small scenario: the unit-orders mode's order panel and the orders it
// sends (a destination clicked with a category-1 type goes as a march, a rail order without a
// station sends nothing, another side's formation opens nothing), and city mode's build panel
// opening only on the player's own places.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/army/formation.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/orders.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/map_orders.h"
#include "tests/campaign/rules/stores_fixture.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/modes/city_mode.h"
#include "campaign/screens/modes/unit_orders_mode.h"
#include "framework/toolkit/dialog.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;
using world_test::at;

class Orders : public LinkReceiver {
public:
    Orders() : LinkReceiver("CampaignOrder") {}
    void onMessage(LinkMessage* m) override {
        types.push_back(m->type);
        if (m->type == UnitOrder) applyUnitOrderMessage(*currentCampaign->world, *m);
        if (m->type == CityBuild) applyCityBuildMessage(*currentCampaign->world, *m);
    }
    std::vector<uint8_t> types;
};

class MapModesTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        game = &newCampaign();
        panel = new LayeredGroup(&screen, Box(518, 0, 122, 424));
        screen.allocateChildren(1);
        screen.children[0] = panel;
        game->sidePanelGroup = panel;
        controller = std::make_unique<MapController>(&screen);
        view = std::make_unique<MapView>(&screen, controller.get(), MapDetailView, at(1200, 850));
        game->mapView = view.get();
    }
    void TearDown() override {
        controller.reset();
        if (game) {
            game->mapView = nullptr;
            game->sidePanelGroup = nullptr;
        }
        view.reset();
        CampaignScreensTest::TearDown();
    }
    // The view around the point, drawn so that its items are where the pointer finds them.
    void look(const MapPoint& p) {
        view->setMode(MapDetailView, p);
        Viewport pane(&screenImage(), Box(0, 22, 486, 331));
        view->drawPane(pane);
    }
    void event(const MapPoint& p, int16_t buttons) {
        InputEvent e;
        e.inside = 1;
        e.buttons = buttons;
        controller->handleEvent(view.get(), &e, &screen, p);
    }
    Formation* firstBrigade(uint8_t side) {
        Formation* f = game->world->sides.find(side);
        while (f && f->level < LevelBrigade) f = f->firstChild;
        return f;
    }

    CampaignGame* game = nullptr;
    Dialog screen;
    LayeredGroup* panel = nullptr;
    std::unique_ptr<MapController> controller;
    std::unique_ptr<MapView> view;
};

TEST_F(MapModesTest, AClickedDestinationSendsTheOrderAndACategoryOneTypeMarches) {
    Formation* brigade = firstBrigade(1);
    ASSERT_NE(brigade, nullptr);
    controller->orderUnit(brigade, true);
    auto* mode = static_cast<UnitOrdersMode*>(controller->mode.get());
    ASSERT_TRUE(mode->panelOpen);
    EXPECT_EQ(panel->childCount(), 12);
    EXPECT_EQ(screen.defaultCursor, CursorOrderType);
    int8_t categoryOne = -1;
    for (int8_t t = 0; t <= 8 && categoryOne < 0; ++t)
        if (orderCategory(t) == 1) categoryOne = t;
    ASSERT_GE(categoryOne, 0);
    mode->chosenType = OrderType(categoryOne);
    const MapPoint target{brigade->position.x + 20 * MapUnit, brigade->position.y};
    look(brigade->position);
    event(target, 1);
    EXPECT_FALSE(mode->panelOpen);
    EXPECT_EQ(panel->childCount(), 0);
    Orders orders;
    orders.pump(true);
    ASSERT_EQ(orders.types, std::vector<uint8_t>{UnitOrder});
    EXPECT_EQ(brigade->destinationOrder.type, 0);
    EXPECT_EQ(brigade->destinationOrder.point, target);
}

TEST_F(MapModesTest, ARailOrderWithoutAStationInReachSendsNothing) {
    Formation* brigade = firstBrigade(1);
    ASSERT_NE(brigade, nullptr);
    // Far from every station.
    brigade->position = at(2390, 1690);
    controller->orderUnit(brigade, true);
    auto* mode = static_cast<UnitOrdersMode*>(controller->mode.get());
    mode->toggleTransport(TransportRail);
    EXPECT_EQ(mode->route.startPlace, NoRoute);
    EXPECT_EQ(mode->route.start, nullptr);
    look(brigade->position);
    event(at(1200, 850), 0);  // choosing the end: no search from a missing station
    EXPECT_EQ(mode->route.routeState, RouteNone);
    event(at(1200, 850), 1);
    Orders orders;
    orders.pump(true);
    EXPECT_TRUE(orders.types.empty());
}

TEST_F(MapModesTest, TheOtherSidesFormationsAndPlacesOpenNothing) {
    Formation* theirs = firstBrigade(2);
    ASSERT_NE(theirs, nullptr);
    controller->orderUnit(theirs, false);
    auto* mode = static_cast<UnitOrdersMode*>(controller->mode.get());
    look(theirs->position);
    event(theirs->position, 1);
    EXPECT_FALSE(mode->panelOpen);
    EXPECT_EQ(panel->childCount(), 0);

    controller->setMode(false);
    for (uint16_t id = 0; id < game->world->places.count(); ++id) {
        Facility* place = game->world->places.at(id);
        look(place->position);
        event(place->position, 1);
        auto* city = static_cast<CityMode*>(controller->mode.get());
        ASSERT_EQ(city->highlighted, place) << place->placeName;
        EXPECT_EQ(bool(city->panelOpen), place->owner() == 1) << place->placeName;
        if (city->panelOpen) {
            EXPECT_EQ(panel->childCount(), 2);  // the build panel and its close button
            event(place->position, 2);          // the right button closes it
            EXPECT_FALSE(city->panelOpen);
        }
    }
    // Leaving the mode takes the highlight away.
    controller->setMode(true);
    for (uint16_t id = 0; id < game->world->places.count(); ++id) EXPECT_FALSE(game->world->places.at(id)->selected());
}

TEST_F(MapModesTest, AClickOnABuildRowAsksTheAmountAndTheOrderIsMadeAtThePump) {
    City* city = nullptr;
    for (uint16_t id = 0; id < game->world->places.count() && !city; ++id) {
        Facility* place = game->world->places.at(id);
        if (place->owner() == 1 && place->isCity()) city = static_cast<City*>(place);
    }
    ASSERT_NE(city, nullptr);
    city->cityStores = storesOf(4000, 4000, 4000, 4000);
    look(city->position);
    event(city->position, 1);
    auto* mode = static_cast<CityMode*>(controller->mode.get());
    ASSERT_TRUE(mode->panelOpen);
    auto* build = static_cast<CityBuildPanel*>(panel->children[0]);
    ASSERT_TRUE(build->state.rows[0].status & FacilityBuildable);  // the fortifications
    const int spots = build->childCount();
    script("key Enter\n");  // one
    InputEvent click;
    click.inside = 1;
    click.buttons = 1;
    click.x = facilityButtonRows[0].x + 5;
    click.y = facilityButtonRows[0].y + 5;
    panel->handleEvent(&click, &screen);
    Orders orders;
    orders.pump(true);
    ASSERT_EQ(orders.types, std::vector<uint8_t>{CityBuild});
    EXPECT_NE(game->world->buildQueue.daysLeft(city, BuildFortification), 0);
    // The panel was rebuilt after the event: the walls pending are no longer to be ordered.
    InputEvent idle;
    panel->handleEvent(&idle, &screen);
    EXPECT_FALSE(build->state.rows[0].status & FacilityBuildable);
    EXPECT_EQ(build->state.rows[0].daysLeft, game->world->buildQueue.daysLeft(city, BuildFortification));
    EXPECT_EQ(build->childCount(), spots - 1);
}

} // namespace
