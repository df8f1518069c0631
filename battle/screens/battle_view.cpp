/*
 * Draws the battle view widget and runs the unit pass of each frame, and turns a time of day into
 * the scene's light. A draw points the scene's render target at the screen viewport. It then runs
 * drawFormations, which rebuilds the pick list and drops a stale selection. It paints the frame
 * only when the picture will be seen, and finally points the target back at the background.
 */
#include "battle/screens/battle_view.h"

#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "battle/units/formation_unit.h"
#include "battle/units/unit_display.h"
#include "campaign/army/side_list.h"
#include "framework/core/fixed_trig.h"
#include "framework/display/screen.h"
#include "shell/screens/text_panel.h"

BattleView::BattleView(BattleGame& battle, Image& screenImage, Point place)
    : BattleView(nullptr, Box(place.x, place.y, BattleViewWidth, BattleViewHeight), battle, screenImage) {}

// screenView is placed at absolutePosition(), which the Widget base, built before the members, can
// already answer.
BattleView::BattleView(Widget* panel, Box rect, BattleGame& battle, Image& screenImage)
    : Widget(panel, rect),
      screenView(&screenImage, Box(absolutePosition().x, absolutePosition().y, BattleViewWidth, BattleViewHeight)),
      battle_(battle) {
    battle.scene->buildView(BattleViewWidth, BattleViewHeight);
}

void BattleView::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->inside && onEvent) onEvent(battle_, event, dialog);
}

void BattleView::draw() {
    // spare_ is cleared at once, so one call to nextPictureSeen(false) skips the painting of one
    // draw only.
    const bool paint = !spare_;
    spare_ = false;
    BattleSceneBase& scene = *battle_.scene;
    scene.renderTarget = &screenView;
    drawFormations(battle_, scene.camera, paint);
    if (paint) {
        // The units only fill the draw list: the background's copy may come after them.
        scene.drawFrame(screenView);
        // Only a frame drawn onto the current screen's own image marks that screen's rectangle for
        // update.
        if (::currentScreen && ::currentScreen->image && screenView.image == ::currentScreen->image->image)
            ::currentScreen->invalidate(Box{screenView.x, screenView.y, screenView.w, screenView.h});
    }
    scene.renderTarget = &scene.background;
}

namespace {

void drawTree(Formation* f, int depth) {
    for (; f; f = f->nextSibling) {
        f->drawInBattleView(nullptr);
        // Children are visited only while the level is below the depth. At zoom 4 the depth is 4,
        // so a level-4 formation's level-5 children are not drawn.
        if (f->level < depth) drawTree(f->firstChild, depth);
    }
}

} // namespace

void drawFormations(BattleGame& battle, const BattleCamera& camera, bool paint) {
    BattleSceneBase& scene = *battle.scene;
    battle.pickList.clear();
    if (paint) updateView(*battle.effectObjects, scene.sceneryContext(*battle.terrain));
    // The backdrop replaces the side panel only when there was a selection to drop.
    if (!battle.pointerInView && !battle.pickMode && !battle.orderMenuOpen) {
        if (battle.selection && battle.sidePanelView) drawSidePanelBackdrop(*battle.sidePanelView);
        battle.selection = nullptr;
    }
    // A zoom outside 0 to 4 uses the table's last step.
    const int depth = formationDrawDepth[camera.zoom < 0 || camera.zoom > 4 ? 4 : camera.zoom];
    drawTree(battle.sides->first, depth);
    // Cleared after every pass: unless something sets it again before the next pass, that pass
    // drops the selection, except while a zoom point is picked or the order menu is open.
    battle.pointerInView = 0;
}

void updateDaylight(BattleGame& battle) {
    setDaylight(battle.scene->light, battle.clock.timeOfDay);
}

void setDaylight(BattleLight& light, uint32_t timeOfDay) {
    // From 23:18 on (t / 256) x 65536 no longer fits 32 bits.
    const uint16_t a = uint16_t(int64_t(timeOfDay / 256) * 65536 / 33750);
    const uint16_t first = uint16_t(0x3000 + fixedCos(10240, a));
    const uint16_t second = uint16_t(a + 0x8000);
    // b is a's distance from 0 around the circle, from 0 to 0x8000, and the branch below is taken
    // exactly when b < 0x3000.
    const int32_t b = a > 0x8000 ? 0x10000 - a : a;
    int32_t ambient, contrast;
    if (a < 0x3000 || a > 0xD000) {
        const int32_t d = 0x3000 - b;
        // The ramp meets its floor, since d = 0x1000 gives 0x1000 - 820 = 0xCCC. At Nightfall a =
        // 0xD555, b = 0x2AAB and d = 0x555, so ambient is 0x1000 - 273 = 3823.
        ambient = d < 0x1000 ? 0x1000 - (820 * d) / 4096 : 0xCCC;
        contrast = 0x1000;
    } else {
        ambient = 0x1000;
        const int32_t e = b - 0x3000;
        // Here too the ramp meets its cap, since e = 0x800 gives exactly 0x3FFF. At Morning a =
        // 19113 and e = 6825, so contrast is already 0x3FFF.
        contrast = e < 0x800 ? 0x1000 + (e * 0x2FFF) / 2048 : 0x3FFF;
    }
    light.a = first;
    light.b = second;
    light.ambient = int16_t(ambient);
    light.contrast = int16_t(contrast);
    light.setDirection();
}
