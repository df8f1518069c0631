// The battle screen's controls: where its parts lie, the camera panel (turning, zooming, the
// zoom steps), the view panel with its scroll bars, the battle clock, and the camera operations
// they call. The camera and the view are the 3-D side's; these only move them.
#pragma once
#include <cstdint>

#include "battle/screens/battle_view.h"
#include "battle/screens/screen_part_link.h"
#include "framework/toolkit/scroll_bar.h"
#include "shell/screens/clock_widget.h"

class BattleCamera;
class BattleGame;
class Dialog;
class GameClock;
class Image;

// The screen's parts, in screen pixels.
inline const Box BattleStatusLineBox{0, 0, 518, 22};
inline const Box BattleViewPanelBox{0, 22, 518, 350};
inline const Box BattleSidePanelBox{518, 0, 122, 424};
inline const Box BattleCameraPanelBox{524, 428, 109, 49};
// The lower bar's four large buttons, 129 x 107 each.
inline const Point BattleExitButtonAt{0, 372}, BattleClockAt{129, 372}, BattleOptionsButtonAt{258, 372},
    BattleSaveButtonAt{387, 372};

// A quarter turn of the camera.
constexpr uint16_t QuarterTurn = 0x4000;

// --- Camera operations. `screen` is the dialog whose cursor shows the picking (null: none).

// The background anew: the units out of the view, the light of the hour, the terrain framed
// and drawn, the decoration made and the draw list refilled with the visible objects; the
// controls that show the camera redraw.
void rebuildView(BattleGame& battle);
// Leaves the picking of a zoom point: the cursor as it was before.
void cancelPointPick(BattleGame& battle, Dialog* screen);
// A farther step at once around the focus; the current or a nearer one waits for a ground
// click (cursor 2, 3 over ground).
void zoomTo(BattleGame& battle, Dialog* screen, int level);
// Waits for a ground click to zoom one step nearer there; nothing at the nearest step.
void zoomInAtPoint(BattleGame& battle, Dialog* screen);
// One step nearer (farther) around the focus; no rebuild at the end of the range.
void zoomIn(BattleGame& battle, Dialog* screen);
void zoomOut(BattleGame& battle, Dialog* screen);
// A quarter turn to look left (n < 0: the yaw less a quarter) or right, then a rebuild.
void turnView(BattleGame& battle, int32_t n);
// n whole cells of the level drawn at the current zoom, along the view (positive: ahead) or
// across it (positive: to the right), then a rebuild.
void scrollViewForward(BattleGame& battle, int32_t n);
void scrollViewSideways(BattleGame& battle, int32_t n);

// --- The scroll bars' thumbs, along a track of len pixels.
struct ThumbSpan {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const ThumbSpan&) const = default;
};
// cells: how many cells a side the level drawn has; the camera's window is in those cells.
ThumbSpan forwardThumb(const BattleCamera& camera, int32_t cells, int32_t len);
ThumbSpan sidewaysThumb(const BattleCamera& camera, int32_t cells, int32_t len);
// The turning bar's thumb is always the middle third.
ThumbSpan turningThumb(int32_t len);

// --- Widgets

// A picture of "art\battle" centred in the rectangle; the battle's library, none without one.
class BattleSpriteButton : public Widget {
public:
    BattleSpriteButton(Widget* owner, BattleGame& battle, int sprite, Box rect, uint16_t hotkey1 = 0);
    void draw() override;
    // The picture drawn now.
    virtual int shownSprite() const { return sprite; }

    int16_t sprite;

protected:
    BattleGame& battle_;
};

// Turning and the zoom buttons of the camera panel.
class CameraButton : public BattleSpriteButton {
public:
    enum Action : uint8_t { TurnLeft, TurnRight, ZoomInButton, ZoomOutButton };
    CameraButton(Widget* owner, BattleGame& battle, Action action, Box rect);
    void handleEvent(InputEvent* event, Dialog* dialog) override;

    Action action;
};

// A zoom step (0-4), or -1 for the current one: drawn lit while it is the camera's step.
class ZoomLevelButton : public BattleSpriteButton {
public:
    ZoomLevelButton(Widget* owner, BattleGame& battle, int sprite, Box rect, int level);
    int shownSprite() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    // 178 for the current step's button, then one a step from farthest to nearest.
    int16_t hintText() const { return int16_t(178 + (sprite - 22 + 1) / 2); }

    int32_t level;
};

class BattleCameraPanel : public WidgetGroup {
public:
    BattleCameraPanel(Widget* owner, BattleGame& battle, Box rect = BattleCameraPanelBox);

private:
    ScreenPartLink<BattleCameraPanel> link_;
};

// The 3-D view with its bars: forward and back at the right, turning above (with the compass
// text), sideways below. The view's events go to the handler.
class BattleViewPanel : public WidgetGroup {
public:
    BattleViewPanel(Widget* owner, BattleGame& battle, Image& screenImage, ViewEventHandler onEvent,
                    Box rect = BattleViewPanelBox);
    // Every bar's thumb and the compass after a camera change.
    void markBars();

    ScrollGroup* verticalBar = nullptr;
    ScrollGroup* lowerBar = nullptr;
    ScrollGroup* upperBar = nullptr;
    BattleView* view = nullptr;

private:
    ScreenPartLink<BattleViewPanel> link_;
};

// Game seconds a real second at each speed of the battle clock.
inline constexpr int32_t battleClockRates[11] = {1, 3, 6, 15, 30, 45, 60, 90, 120, 180, 240};
constexpr uint8_t BattleClockStartSpeed = 3;
constexpr uint8_t BattleClockTopSpeed = 10;

// The battle's date and clock: a left click runs it faster, a right click slower. It starts at
// 15 game seconds a second, whatever pace the campaign runs at.
class BattleClockWidget : public ClockWidget {
public:
    BattleClockWidget(Widget* owner, BattleGame& battle, Point topLeft = BattleClockAt);
    void handleEvent(InputEvent* event, Dialog* dialog) override;

    uint8_t speed = BattleClockStartSpeed;
    GameClock* clock;

private:
    ScreenPartLink<BattleClockWidget> link_;
};
