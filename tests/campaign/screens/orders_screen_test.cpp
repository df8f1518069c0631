// The orders screen's Order of Battle button on the small scenario: the formation the
// organisation screen answers is shown on the map as after a right click on the map (unit-orders
// mode, the detail view on it, its panel drawn, or its order panel open when orders were asked);
// left from the side root, it changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/modes/city_mode.h"
#include "campaign/screens/modes/unit_orders_mode.h"
#include "campaign/screens/orders_screen.h"
#include "campaign/screens/organisation/org_screen.h"
#include "framework/core/idle_task.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;

// Answers the organisation screen once it is open: the formation made current (none: as it
// opened) and the screen closed with the result, as "Show on the map" (0), "Give orders" (1) and
// Done (0) close it.
class OrgAnswer : public IdleTask {
public:
    OrgAnswer(Formation* current, int32_t result, bool& answered)
        : current_(current), result_(result), answered_(answered) {}
    bool run() override {
        if (!currentOrgScreen) return false;
        if (current_) currentOrgScreen->setCurrent(current_);
        currentOrgScreen->close(result_);
        answered_ = true;
        return true;
    }

private:
    Formation* current_;
    int32_t result_;
    bool& answered_;
};

enum class OrgRoute { Button, RightClick };

// What the orders screen shows.
struct OrdersShown {
    bool unitMode = false;
    Formation* highlighted = nullptr;
    bool panelOpen = false;
    uint8_t viewMode = 0;
    MapPoint centre;
    std::vector<uint8_t> sidePanel;  // above the buttons

    bool operator==(const OrdersShown&) const = default;
};

void ownBrigadesOf(Formation* f, std::vector<Formation*>& out) {
    for (; f; f = f->nextSibling) {
        if (f->level == LevelBrigade) out.push_back(f);
        if (f->level < LevelBrigade) ownBrigadesOf(f->firstChild, out);
    }
}

class OrdersScreenTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("art/screens/cal_scrn.lbm", kit::writeLbm(plainPicture(640, 480, ScreenInk))));
        game = &newCampaign();
        game->flags |= CampaignNight;
        game->clock.setTimeOfDay(EveningTime);
        std::vector<Formation*> brigades;
        ownBrigadesOf(game->world->sides.find(1)->firstChild, brigades);
        ASSERT_GE(brigades.size(), 2u);
        clicked = brigades[0];
        chosen = brigades[1];
    }

    // Passes of the screen as the night's loop runs them (the mode's idle when the map heard
    // nothing).
    static void passes(OrdersScreen& screen, int n) {
        for (int i = 0; i < n; ++i) {
            screen.controller.flags &= uint8_t(~ControllerEventSeen);
            screen.step();
            if (!(screen.controller.flags & ControllerEventSeen) && screen.controller.mode) screen.controller.mode->idle();
        }
    }

    static OrdersShown look(OrdersScreen& screen) {
        OrdersShown s;
        s.unitMode = screen.controller.unitMode();
        if (s.unitMode) {
            auto* mode = static_cast<UnitOrdersMode*>(screen.controller.mode.get());
            s.highlighted = mode->highlightedFormation();
            s.panelOpen = mode->panelOpen;
        }
        s.viewMode = screen.mapView()->mode;
        s.centre = screen.mapView()->centre;
        s.sidePanel = region(518, 0, 122, 312);
        return s;
    }

    // A fresh orders screen in city mode on the whole map, the pointer on the Order of Battle
    // button; the organisation screen opened by the route and answered; then the passes that
    // follow, the pointer left where the route leaves it.
    OrdersShown show(OrgRoute route, Formation* current, int32_t result, OrdersShown* before = nullptr) {
        game->viewState = MapViewState();
        script("move 578 344\n");
        OrdersScreen screen;
        passes(screen, 1);
        if (before) *before = look(screen);
        bool answered = false;
        auto* answer = new OrgAnswer(current, result, answered);
        idleTaskList.add(answer);
        if (route == OrgRoute::Button) {
            // Clicked in a pass, as the player clicks it.
            script("click 578 344\n");
        } else {
            // The clicked brigade highlighted under the pointer in unit-orders mode, then the
            // right button.
            screen.controller.setMode(true);
            auto* mode = static_cast<UnitOrdersMode*>(screen.controller.mode.get());
            MapView* view = screen.mapView();
            view->setMode(MapDetailView, clicked->position);
            const Point p = view->mapToScreen(clicked->position);
            script("move " + std::to_string(p.x + MapViewBox.x) + " " + std::to_string(p.y + MapViewBox.y) + "\n");
            mode->highlight(clicked);
            mode->stack.clear();
            mode->lastPointer = p;
            mode->pointerMoved = 0;
            InputEvent click;
            click.inside = 1;
            click.buttons = 2;
            screen.controller.handleEvent(view, &click, &screen, clicked->position);
        }
        passes(screen, 3);
        if (!answered) {
            ADD_FAILURE() << "the organisation screen did not open";
            idleTaskList.remove(answer);
            delete answer;
        }
        return look(screen);
    }

    CampaignGame* game = nullptr;
    Formation* clicked = nullptr;
    Formation* chosen = nullptr;
};

TEST_F(OrdersScreenTest, TheButtonsChoiceIsShownAsTheRightClicksOnTheMap) {
    for (int32_t result : {0, 1}) {
        SCOPED_TRACE(result ? "give orders" : "show on the map");
        const OrdersShown byButton = show(OrgRoute::Button, chosen, result);
        const OrdersShown byMap = show(OrgRoute::RightClick, chosen, result);
        EXPECT_TRUE(byButton.unitMode);
        EXPECT_EQ(byButton.highlighted, chosen);
        EXPECT_EQ(byButton.panelOpen, result == 1);
        EXPECT_EQ(byButton.viewMode, MapDetailView);
        // The formation's panel (or its order panel) drawn in the side panel, the same either way.
        EXPECT_TRUE(byButton == byMap);
    }
}

TEST_F(OrdersScreenTest, DoneAnswersTheCurrentFormationsBrigadeAndFromTheSideRootChangesNothing) {
    OrdersShown before;
    const OrdersShown untouched = show(OrgRoute::Button, nullptr, 0, &before);
    EXPECT_FALSE(untouched.unitMode);
    EXPECT_TRUE(untouched == before);
    // Done on a regiment: its brigade, shown on the map.
    const OrdersShown done = show(OrgRoute::Button, chosen->firstChild, 0);
    EXPECT_EQ(done.highlighted, chosen);
    EXPECT_FALSE(done.panelOpen);
    EXPECT_TRUE(done.sidePanel != untouched.sidePanel);
}

// A pass of the idle night, the pointer still on the map, draws nothing again and searches the
// map for no place: the status bar is drawn again when the points move, the search made again
// when the pointer does.
TEST_F(OrdersScreenTest, AnIdlePassRedrawsNothingAndSearchesNothingUntilSomethingMoves) {
    game->viewState = MapViewState();
    script("move 200 150\n");
    OrdersScreen screen;
    passes(screen, 3);
    auto* mode = static_cast<CityMode*>(screen.controller.mode.get());
    ASSERT_NE(mode->highlighted, nullptr);
    const uint32_t searches = mode->searches;
    // A mark on the victory gauge that a drawing of the bar would cover.
    Viewport(&screenImage(), Box(200, 10, 4, 4)).clear(5);
    passes(screen, 5);
    EXPECT_EQ(pixel(201, 11), 5);
    EXPECT_EQ(mode->searches, searches);
    game->points.usa += 100;
    passes(screen, 1);
    EXPECT_NE(pixel(201, 11), 5);
    script("move 230 170\n");
    passes(screen, 2);
    EXPECT_GT(mode->searches, searches);
}

} // namespace
