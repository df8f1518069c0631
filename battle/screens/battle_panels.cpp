#include "battle/screens/battle_panels.h"

#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "campaign/army/formation.h"
#include "battle/screens/battle_view.h"
#include "battle/units/unit_display.h"
#include "data/art/battle.h"
#include "data/art/mice.h"
#include "data/texts/names.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "framework/toolkit/dialog.h"
#include "shell/options/game_options.h"

namespace {

BattleCamera* cameraOf(BattleGame& battle) { return battle.scene ? &battle.scene->camera : nullptr; }

void showHint(InputEvent* event, Dialog* dialog, int16_t hint) {
    if (event->inside && dialog) dialog->setStatusText(getString(hint));
}

void enterPointPick(BattleGame& battle, Dialog* screen, int zoom) {
    battle.pickCursor = uint8_t(screen ? screen->defaultCursor : mousepointer::Plain);
    if (screen) screen->passCursor = screen->defaultCursor = mousepointer::ZoomPick;
    battle.pickMode = 1;
    battle.pickZoom = int8_t(zoom);
}

// The size of a cell of the level drawn at the camera's zoom, in world units.
int32_t cellSizeOf(const BattleGame& battle, const BattleCamera& camera) {
    return battle.terrain ? battle.terrain->level(camera.level()).cellSize() : 0;
}

int32_t scaled(int32_t v, int32_t len, int32_t cells) { return int32_t(int64_t(v) * len / cells); }

// Ahead of and right of the camera in world x and z, by quadrant: at yaw 0 it looks north
// (z falling) with east on its right.
struct Heading {
    int8_t aheadX, aheadZ, rightX, rightZ;
};
constexpr Heading headings[4] = {{0, -1, 1, 0}, {1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}};

class ForwardBar : public VerticalScrollBar {
public:
    ForwardBar(Widget* owner, BattleGame& battle, Box rect) : VerticalScrollBar(owner, rect), battle_(battle) {}
    void scrollBy(int32_t n) override { scrollViewForward(battle_, n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t len) override {
        const BattleCamera* camera = cameraOf(battle_);
        const ThumbSpan t = camera && battle_.terrain
                                ? forwardThumb(*camera, battle_.terrain->level(camera->level()).cells(), len)
                                : ThumbSpan{};
        start = t.start;
        end = t.end;
    }

private:
    BattleGame& battle_;
};

class SidewaysBar : public HorizontalScrollBar {
public:
    SidewaysBar(Widget* owner, BattleGame& battle, Box rect) : HorizontalScrollBar(owner, rect), battle_(battle) {
        // The turning bar above answers the Left and Right keys.
        for (int i = 0; children[i]; ++i) children[i]->hotkey1 = 0;
    }
    void scrollBy(int32_t n) override { scrollViewSideways(battle_, n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t len) override {
        const BattleCamera* camera = cameraOf(battle_);
        const ThumbSpan t = camera && battle_.terrain
                                ? sidewaysThumb(*camera, battle_.terrain->level(camera->level()).cells(), len)
                                : ThumbSpan{};
        start = t.start;
        end = t.end;
    }

private:
    BattleGame& battle_;
};

class TurningBar : public HorizontalScrollBar {
public:
    TurningBar(Widget* owner, BattleGame& battle, Box rect) : HorizontalScrollBar(owner, rect), battle_(battle) {}
    void scrollBy(int32_t n) override { turnView(battle_, n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t len) override {
        const ThumbSpan t = turningThumb(len);
        start = t.start;
        end = t.end;
    }
    // The thumb carries the direction the view faces.
    void drawFrame(Viewport& viewport, Box box) override {
        ScrollGroup::drawFrame(viewport, box);
        const BattleCamera* camera = cameraOf(battle_);
        if (!camera) return;
        Viewport label(viewport.image, Box(viewport.x + box.x, viewport.y + box.y, box.w, box.h));
        TextStyle style(&label, 5);
        style.colour = 255;
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        style.drawText(getString(camera->compassText()));
    }

private:
    BattleGame& battle_;
};

} // namespace

// --- Camera operations --------------------------------------------------------------------

void cancelPointPick(BattleGame& battle, Dialog* screen) {
    if (!battle.pickMode) return;
    battle.pickMode = 0;
    if (screen) screen->passCursor = screen->defaultCursor = int8_t(battle.pickCursor);
}

void zoomTo(BattleGame& battle, Dialog* screen, int level) {
    cancelPointPick(battle, screen);
    BattleCamera* camera = cameraOf(battle);
    if (!camera || level < 0 || level >= BattleCamera::ZoomSteps) return;
    if (level > camera->zoom) {
        camera->setZoom(level);
        rebuildView(battle);
    } else {
        enterPointPick(battle, screen, level);
    }
}

void zoomInAtPoint(BattleGame& battle, Dialog* screen) {
    cancelPointPick(battle, screen);
    BattleCamera* camera = cameraOf(battle);
    if (!camera || camera->zoom == 0) return;
    enterPointPick(battle, screen, camera->zoom - 1);
}

void zoomIn(BattleGame& battle, Dialog* screen) {
    cancelPointPick(battle, screen);
    if (BattleCamera* camera = cameraOf(battle); camera && camera->zoomIn()) rebuildView(battle);
}

void zoomOut(BattleGame& battle, Dialog* screen) {
    cancelPointPick(battle, screen);
    if (BattleCamera* camera = cameraOf(battle); camera && camera->zoomOut()) rebuildView(battle);
}

void turnView(BattleGame& battle, int32_t n) {
    BattleCamera* camera = cameraOf(battle);
    if (!camera) return;
    camera->yaw = uint16_t(n < 0 ? camera->yaw - QuarterTurn : camera->yaw + QuarterTurn);
    rebuildView(battle);
}

void scrollViewForward(BattleGame& battle, int32_t n) {
    BattleCamera* camera = cameraOf(battle);
    if (!camera) return;
    const int64_t s = int64_t(n) * cellSizeOf(battle, *camera);
    const Heading& h = headings[camera->quadrant()];
    camera->focusX = int32_t(camera->focusX + h.aheadX * s);
    camera->focusZ = int32_t(camera->focusZ + h.aheadZ * s);
    rebuildView(battle);
}

void scrollViewSideways(BattleGame& battle, int32_t n) {
    BattleCamera* camera = cameraOf(battle);
    if (!camera) return;
    const int64_t s = int64_t(n) * cellSizeOf(battle, *camera);
    const Heading& h = headings[camera->quadrant()];
    camera->focusX = int32_t(camera->focusX + h.rightX * s);
    camera->focusZ = int32_t(camera->focusZ + h.rightZ * s);
    rebuildView(battle);
}

void rebuildView(BattleGame& battle) {
    BattleSceneBase& scene = *battle.scene;
    clearBattleView(battle.viewList);
    // The light does not depend on the camera, so it is set before the framing.
    updateDaylight(battle);
    scene.month = battle.date.month + 1;
    scene.textures.setLook(scene.light, scene.month);
    scene.renderTarget = &scene.background;
    scene.rebuildView(*battle.terrain);
    // The zoom marks and the bars' thumbs follow the camera.
    if (battle.cameraPanel) battle.cameraPanel->markForRedraw();
    if (battle.viewPanel) battle.viewPanel->markBars();
}

// --- Thumbs -------------------------------------------------------------------------------

ThumbSpan forwardThumb(const BattleCamera& camera, int32_t cells, int32_t len) {
    if (cells <= 0) return {};
    const CellWindow& w = camera.window;
    // From the top of the track: how far the window lies from the field's edge ahead.
    int32_t p = 0;
    switch (camera.quadrant()) {
    case 0: p = w.firstRow; break;
    case 1: p = cells - w.firstColumn - w.rows; break;
    case 2: p = cells - w.firstRow - w.rows; break;
    default: p = w.firstColumn; break;
    }
    const int32_t start = scaled(p, len, cells);
    return {start, start + scaled(w.rows, len, cells)};
}

ThumbSpan sidewaysThumb(const BattleCamera& camera, int32_t cells, int32_t len) {
    if (cells <= 0) return {};
    const CellWindow& w = camera.window;
    // From the left of the track: how far the window lies from the field's edge on the left.
    int32_t p = 0;
    switch (camera.quadrant()) {
    case 0: p = w.firstColumn; break;
    case 1: p = w.firstRow; break;
    case 2: p = cells - w.firstColumn - w.columns; break;
    default: p = cells - w.firstRow - w.columns; break;
    }
    const int32_t start = scaled(p, len, cells);
    return {start, start + scaled(w.columns, len, cells)};
}

ThumbSpan turningThumb(int32_t len) { return {len / 3, len - len / 3}; }

// --- Widgets ------------------------------------------------------------------------------

BattleSpriteButton::BattleSpriteButton(Widget* owner, BattleGame& battle, int sprite_, Box rect, uint16_t hotkey)
    : Widget(owner, rect, hotkey), sprite(int16_t(sprite_)), battle_(battle) {}

void BattleSpriteButton::draw() {
    Viewport v = screenViewport();
    if (!v.image || !battle_.sprites) return;
    battle_.sprites->drawCentred(v, shownSprite());
    invalidate();
}

namespace {

struct CameraButtonForm {
    int16_t sprite, hint;
    uint16_t hotkey;
};
constexpr CameraButtonForm cameraButtonForms[4] = {
    {battlesprite::TurnLeft, texts::TurnViewLeftHint, 0},
    {battlesprite::TurnRight, texts::TurnViewRightHint, 0},
    {battlesprite::ZoomIn, texts::CameraZoomInHint, '+'},
    {battlesprite::ZoomOut, texts::CameraZoomOutHint, '-'},
};

} // namespace

CameraButton::CameraButton(Widget* owner, BattleGame& battle, Action action_, Box rect)
    : BattleSpriteButton(owner, battle, cameraButtonForms[action_].sprite, rect, cameraButtonForms[action_].hotkey),
      action(action_) {}

void CameraButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, cameraButtonForms[action].hint);
    if (!event->buttons) return;
    switch (action) {
    // The view is not mirrored: looking to the left is a smaller yaw.
    case TurnLeft: turnView(battle_, -1); break;
    case TurnRight: turnView(battle_, +1); break;
    case ZoomInButton:
        // The key zooms around the focus; a click waits for the ground to zoom at.
        if (event->key == '+')
            zoomIn(battle_, dialog);
        else
            zoomInAtPoint(battle_, dialog);
        break;
    case ZoomOutButton: zoomOut(battle_, dialog); break;
    }
}

ZoomLevelButton::ZoomLevelButton(Widget* owner, BattleGame& battle, int sprite_, Box rect, int level_)
    : BattleSpriteButton(owner, battle, sprite_, rect), level(level_) {}

int ZoomLevelButton::shownSprite() const {
    const BattleCamera* camera = cameraOf(battle_);
    return camera && level == camera->zoom ? sprite + 1 : sprite;
}

void ZoomLevelButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, hintText());
    if (!event->buttons) return;
    const BattleCamera* camera = cameraOf(battle_);
    if (camera) zoomTo(battle_, dialog, level < 0 ? camera->zoom : level);
}

BattleCameraPanel::BattleCameraPanel(Widget* owner, BattleGame& battle, Box rect)
    : WidgetGroup(owner, rect), link_(battle.cameraPanel, this) {
    using namespace battlesprite;
    Widget** c = allocateChildren(10);
    c[0] = new CameraButton(this, battle, CameraButton::TurnLeft, Box(0, 0, 37, 24));
    c[1] = new CameraButton(this, battle, CameraButton::TurnRight, Box(38, 0, 37, 24));
    c[2] = new CameraButton(this, battle, CameraButton::ZoomInButton, Box(0, 25, 37, 24));
    c[3] = new CameraButton(this, battle, CameraButton::ZoomOutButton, Box(38, 25, 37, 24));
    const struct {
        int16_t x, y, sprite, level;
    } steps[6] = {{76, 1, ZoomLevel, -1},     {93, 1, ZoomLevel + 1, 4},  {76, 17, ZoomLevel + 3, 3},
                  {93, 17, ZoomLevel + 5, 2}, {76, 33, ZoomLevel + 7, 1}, {93, 33, ZoomLevel + 9, 0}};
    for (int i = 0; i < 6; ++i)
        c[4 + i] = new ZoomLevelButton(this, battle, steps[i].sprite, Box(steps[i].x, steps[i].y, 16, 15), steps[i].level);
}

BattleViewPanel::BattleViewPanel(Widget* owner, BattleGame& battle, Image& screenImage, ViewEventHandler onEvent, Box rect)
    : WidgetGroup(owner, rect), link_(battle.viewPanel, this) {
    Widget** c = allocateChildren(7);
    c[0] = view = new BattleView(this, Box(16, 19, BattleViewWidth, BattleViewHeight), battle, screenImage);
    view->onEvent = onEvent;
    c[1] = verticalBar = new ForwardBar(this, battle, Box(502, 19, 16, 312));
    c[2] = upperBar = new TurningBar(this, battle, Box(16, 0, 486, 19));
    c[3] = lowerBar = new SidewaysBar(this, battle, Box(16, 331, 486, 19));
    // The corners beside the turning and sideways bars, and the strip at the left.
    c[4] = new FramedPanel(this, Box(502, 0, 16, 19));
    c[5] = new FramedPanel(this, Box(502, 331, 16, 19));
    c[6] = new FramedPanel(this, Box(0, 0, 16, 350));
}

void BattleViewPanel::markBars() {
    verticalBar->markForRedraw();
    lowerBar->markForRedraw();
    upperBar->markForRedraw();
}

BattleClockWidget::BattleClockWidget(Widget* owner, BattleGame& battle, Point topLeft)
    : ClockWidget(owner, topLeft, &battle.date, false), clock(&battle.clock), link_(battle.clockWidget, this) {
    clock->rate = battleClockRates[speed];
}

void BattleClockWidget::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::BattleClockHint);
    if (event->buttons & 1) {
        if (speed < BattleClockTopSpeed) ++speed;
    } else if ((event->buttons & 2) && speed > 0) {
        --speed;
    }
    // Written at every event, so the rate always matches the speed.
    clock->rate = battleClockRates[speed];
}
