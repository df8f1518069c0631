// The battle screen's controls headless: the camera panel's buttons against the zoom step, the
// wait for a ground click, the scroll bars' steps and thumbs, the compass and the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "battle/ground/terrain.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_side_panel.h"
#include "data/art/mice.h"
#include "data/texts/names.h"
#include "framework/toolkit/dialog.h"
#include "tests/battle/units/display_fixture.h"

using namespace display_test;

namespace {

class BattlePanelsTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        cameraPanel = std::make_unique<BattleCameraPanel>(nullptr, *battle);
        viewPanel = std::make_unique<BattleViewPanel>(nullptr, *battle, *whole.image, handleViewEvent);
        battle->cameraPanel = cameraPanel.get();
        battle->viewPanel = viewPanel.get();
        dialog.defaultCursor = dialog.passCursor = mousepointer::Gold;
        // Mid-field, so no step is held back by the field's edge.
        aim(2, 0, 1000, 1000);
    }
    void TearDown() override {
        battle->cameraPanel = nullptr;
        battle->viewPanel = nullptr;
        viewPanel.reset();
        cameraPanel.reset();
        DisplayTest::TearDown();
    }

    void aim(int zoom, uint16_t yaw, int32_t x, int32_t z) {
        camera().setZoomAt(zoom, x, z);
        camera().yaw = yaw;
        rebuildView(*battle);
        cameraPanel->flags = 0;
    }
    // Whether the view was rebuilt since the last look: a rebuild marks the camera panel.
    bool rebuilt() {
        const bool r = cameraPanel->needsRedraw();
        cameraPanel->flags = 0;
        return r;
    }
    void send(Widget& w, int x, int y, int buttons, uint16_t key = 0, uint8_t inside = 1) {
        InputEvent e;
        e.inside = inside;
        e.buttons = int16_t(buttons);
        e.x = int16_t(x);
        e.y = int16_t(y);
        e.key = key;
        w.handleEvent(&e, &dialog);
    }
    // A key of the pass with the pointer elsewhere.
    void key(Widget& w, uint16_t k) { send(w, -1, -1, 0, k, 0); }
    // Over the view, in view pixels.
    void overView(int x, int y, int buttons) { send(*viewPanel, 16 + x, 19 + y, buttons); }

    ZoomLevelButton& zoomButton(int i) { return static_cast<ZoomLevelButton&>(*cameraPanel->children[4 + i]); }

    OwnedViewport whole{Point(640, 480)};
    Dialog dialog;
    std::unique_ptr<BattleCameraPanel> cameraPanel;
    std::unique_ptr<BattleViewPanel> viewPanel;
};

TEST_F(BattlePanelsTest, ZoomButtonsAgainstTheCurrentStep) {
    // Buttons in the panel's order: the current step, then farthest (4) to nearest (0). 'F':
    // zooms out at once; 'P': waits for a ground click.
    const struct {
        int step;
        int sprites[6];
        const char* click;
    } cases[] = {
        {4, {22, 24, 25, 27, 29, 31}, "PPPPPP"},
        {3, {22, 23, 26, 27, 29, 31}, "PFPPPP"},
        {2, {22, 23, 25, 28, 29, 31}, "PFFPPP"},
        {1, {22, 23, 25, 27, 30, 31}, "PFFFPP"},
        {0, {22, 23, 25, 27, 29, 32}, "PFFFFP"},
    };
    const int levels[6] = {-1, 4, 3, 2, 1, 0};
    for (const auto& k : cases)
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(testing::Message() << "step " << k.step << " button " << i);
            aim(k.step, 0, 1000, 1000);
            ZoomLevelButton& b = zoomButton(i);
            EXPECT_EQ(b.level, levels[i]);
            EXPECT_EQ(b.shownSprite(), k.sprites[i]);
            EXPECT_EQ(b.hintText(), texts::ZoomLevelHint + i);
            send(*cameraPanel, b.x + 3, b.y + 3, 1);
            if (k.click[i] == 'F') {
                EXPECT_EQ(camera().zoom, levels[i]);
                EXPECT_TRUE(rebuilt());
                EXPECT_EQ(battle->pickMode, 0);
                EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);
            } else {
                EXPECT_EQ(camera().zoom, k.step);
                EXPECT_FALSE(rebuilt());
                EXPECT_EQ(battle->pickMode, 1);
                EXPECT_EQ(battle->pickZoom, levels[i] < 0 ? k.step : levels[i]);
                EXPECT_EQ(dialog.defaultCursor, mousepointer::ZoomPick);
                cancelPointPick(*battle, &dialog);
                EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);
                EXPECT_EQ(dialog.passCursor, mousepointer::Gold);
            }
        }
}

TEST_F(BattlePanelsTest, TurningAndZoomingByButtonAndKey) {
    // Turning: the left button looks left (west of north), each a rebuild.
    send(*cameraPanel, 5, 5, 1);
    EXPECT_EQ(camera().yaw, 0xC000);
    EXPECT_TRUE(rebuilt());
    send(*cameraPanel, 40, 5, 1);
    send(*cameraPanel, 40, 5, 1);
    EXPECT_EQ(camera().yaw, 0x4000);
    EXPECT_TRUE(rebuilt());

    // "+" and "-" wherever the pointer is: one step around the focus, at once.
    key(*cameraPanel, '+');
    EXPECT_EQ(camera().zoom, 1);
    EXPECT_TRUE(rebuilt());
    key(*cameraPanel, '-');
    key(*cameraPanel, '-');
    EXPECT_EQ(camera().zoom, 3);
    EXPECT_EQ(battle->pickMode, 0);

    // Nothing at the ends of the range, and no rebuild.
    aim(0, 0, 1000, 1000);
    key(*cameraPanel, '+');
    send(*cameraPanel, 5, 30, 1);  // the zoom-in button
    EXPECT_EQ(camera().zoom, 0);
    EXPECT_EQ(battle->pickMode, 0);
    EXPECT_FALSE(rebuilt());
    aim(4, 0, 1000, 1000);
    key(*cameraPanel, '-');
    send(*cameraPanel, 40, 30, 1);
    EXPECT_EQ(camera().zoom, 4);
    EXPECT_FALSE(rebuilt());
}

TEST_F(BattlePanelsTest, ANearerZoomWaitsForAGroundClick) {
    send(*cameraPanel, 5, 30, 1);  // zoom in: waits
    ASSERT_EQ(battle->pickMode, 1);
    EXPECT_EQ(battle->pickZoom, 1);
    EXPECT_EQ(dialog.passCursor, mousepointer::ZoomPick);

    // Over the ground the pass's cursor says so; the default stays.
    const int cx = BattleViewWidth / 2, cy = BattleViewHeight / 2;
    overView(cx, cy, 0);
    EXPECT_EQ(battle->groundPointValid, 1);
    EXPECT_EQ(dialog.passCursor, mousepointer::GroundPick);
    EXPECT_EQ(dialog.defaultCursor, mousepointer::ZoomPick);
    EXPECT_EQ(camera().zoom, 2);

    // A click on the sky zooms at the last ground found: the middle of the view, which shows
    // the point the camera turns about.
    int sky = -1;
    for (int y = 0; y < cy && sky < 0; ++y) {
        ViewPoint p;
        if (!battle->scene->lookUpDepth(cx, y, p)) sky = y;
    }
    ASSERT_GE(sky, 0) << "no sky above the middle of the view";
    const int32_t centreX = camera().centreX, centreZ = camera().centreZ;
    overView(cx, sky, 1);
    EXPECT_EQ(battle->groundPointValid, 0);
    EXPECT_EQ(battle->pickMode, 0);
    EXPECT_EQ(camera().zoom, 1);
    EXPECT_NEAR(camera().focusX, centreX, 64);
    EXPECT_NEAR(camera().focusZ, centreZ, 64);
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);

    // A right click gives the wait up, changing nothing.
    send(*cameraPanel, 5, 30, 1);
    overView(cx, cy, 2);
    EXPECT_EQ(battle->pickMode, 0);
    EXPECT_EQ(camera().zoom, 1);
    EXPECT_FALSE(rebuilt());
    EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);
}

TEST_F(BattlePanelsTest, CompassTextByQuadrant) {
    const struct {
        uint16_t yaw;
        int16_t text;
    } cases[] = {{0x0000, 192}, {0x3FFF, 192}, {0x4000, 193}, {0x7FFF, 193},
                 {0x8000, 194}, {0xBFFF, 194}, {0xC000, 195}, {0xFFFF, 195}};
    for (const auto& k : cases) {
        camera().yaw = k.yaw;
        EXPECT_EQ(camera().compassText(), k.text) << std::hex << k.yaw;
    }
}

TEST(BattleThumbs, ByQuadrant) {
    // A window of 8 x 8 cells at column 10, row 20 of 64, on a track of 128 (2 pixels a cell).
    BattleCamera camera;
    camera.window = {10, 20, 8, 8};
    const struct {
        uint16_t yaw;
        ThumbSpan forward, sideways;
    } cases[] = {
        {0x0000, {40, 56}, {20, 36}},   // looking north: rows from the north, columns from the west
        {0x4000, {92, 108}, {40, 56}},  // east: columns from the east, rows from the north
        {0x8000, {72, 88}, {92, 108}},  // south: rows from the south, columns from the east
        {0xC000, {20, 36}, {72, 88}},   // west: columns from the west, rows from the south
    };
    for (const auto& k : cases) {
        camera.yaw = k.yaw;
        EXPECT_EQ(forwardThumb(camera, 64, 128), k.forward) << std::hex << k.yaw;
        EXPECT_EQ(sidewaysThumb(camera, 64, 128), k.sideways) << std::hex << k.yaw;
    }
    // Truncated: 20 x 100 / 64 = 31.25, 8 x 100 / 64 = 12.5.
    camera.yaw = 0;
    EXPECT_EQ(forwardThumb(camera, 64, 100), (ThumbSpan{31, 43}));
    EXPECT_EQ(forwardThumb(camera, 0, 100), ThumbSpan{});
    EXPECT_EQ(turningThumb(486), (ThumbSpan{162, 324}));
    EXPECT_EQ(turningThumb(100), (ThumbSpan{33, 67}));
}

TEST_F(BattlePanelsTest, ScrollingMovesByWholeCellsTheWayTheViewFaces) {
    auto cellAt = [&](int zoom) { return battle->terrain->level(Terrain::levelForZoom(zoom)).cellSize(); };
    EXPECT_EQ(cellAt(4), 8 * cellAt(0));
    for (int zoom : {0, 1, 4})
        for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " yaw " << std::hex << yaw);
            aim(zoom, yaw, 1000, 1000);
            const BattleCamera before = camera();
            const int32_t cells = battle->terrain->level(camera().level()).cells();
            const ThumbSpan forward = forwardThumb(camera(), cells, 10000), sideways = sidewaysThumb(camera(), cells, 10000);
            ViewPoint from{before.focusX, before.centreY, before.focusZ};
            before.project(from);

            scrollViewForward(*battle, 1);
            EXPECT_TRUE(rebuilt());
            EXPECT_EQ(std::abs(camera().focusX - before.focusX) + std::abs(camera().focusZ - before.focusZ), cellAt(zoom));
            ViewPoint ahead{camera().focusX, before.centreY, camera().focusZ};
            before.project(ahead);
            EXPECT_LT(ahead.y, from.y);  // farther up the picture
            EXPECT_LT(std::abs(ahead.x - from.x), from.y - ahead.y);
            // The whole field is in view from farthest away: no thumb to move.
            if (zoom < 4) {
                EXPECT_LT(forwardThumb(camera(), cells, 10000).start, forward.start);
            }

            scrollViewForward(*battle, -1);
            scrollViewSideways(*battle, 1);
            EXPECT_EQ(std::abs(camera().focusX - before.focusX) + std::abs(camera().focusZ - before.focusZ), cellAt(zoom));
            ViewPoint right{camera().focusX, before.centreY, camera().focusZ};
            before.project(right);
            EXPECT_GT(right.x, from.x);
            EXPECT_LT(std::abs(right.y - from.y), right.x - from.x);
            if (zoom < 4) {
                EXPECT_GT(sidewaysThumb(camera(), cells, 10000).start, sideways.start);
            }
        }
}

TEST_F(BattlePanelsTest, ArrowKeysScrollAndTurnTheView) {
    const int32_t cell = battle->terrain->level(camera().level()).cellSize();
    key(*viewPanel, keys::Up);  // looking north: ahead is north
    EXPECT_EQ(camera().focusZ, 1000 - cell);
    EXPECT_TRUE(rebuilt());
    key(*viewPanel, keys::Down);
    key(*viewPanel, keys::Down);
    EXPECT_EQ(camera().focusZ, 1000 + cell);
    // Left and Right turn; the sideways bar below answers clicks only.
    key(*viewPanel, keys::Left);
    EXPECT_EQ(camera().yaw, 0xC000);
    key(*viewPanel, keys::Right);
    key(*viewPanel, keys::Right);
    EXPECT_EQ(camera().yaw, 0x4000);
    EXPECT_EQ(camera().focusX, 1000);
    // Clicks on the sideways bar's arrows: looking east, right is south.
    send(*viewPanel, 16 + 486 - 5, 331 + 5, 1);
    EXPECT_EQ(camera().focusZ, 1000 + 2 * cell);
    EXPECT_EQ(camera().focusX, 1000);
    // A rebuild marks every bar for its thumb.
    EXPECT_TRUE(viewPanel->verticalBar->needsRedraw());
    EXPECT_TRUE(viewPanel->upperBar->needsRedraw());
}

TEST_F(BattlePanelsTest, ClockRunsAtFifteenSecondsASecondAndClampsItsSpeed) {
    battle->clock.rate = GameClock::rateForPace(4);
    BattleClockWidget clock(nullptr, *battle);
    EXPECT_EQ(clock.speed, 3);
    EXPECT_EQ(battle->clock.rate, 15);
    const struct {
        int buttons, times, speed, rate;
    } steps[] = {
        {1, 1, 4, 30}, {1, 6, 10, 240}, {1, 3, 10, 240},  // faster, held at the top
        {2, 1, 9, 180}, {2, 9, 0, 1},   {2, 2, 0, 1},     // slower, held at the bottom
        {1, 1, 1, 3},
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.times; ++i) send(clock, 5, 5, s.buttons);
        EXPECT_EQ(clock.speed, s.speed);
        EXPECT_EQ(battle->clock.rate, s.rate);
    }
    // Any event writes the rate back.
    battle->clock.rate = 999;
    send(clock, 5, 5, 0);
    EXPECT_EQ(battle->clock.rate, 3);
}

} // namespace
