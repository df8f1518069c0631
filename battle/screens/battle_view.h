// The 3-D view of the battle screen: the background (the terrain under the light of the hour)
// rebuilt when the camera moves, and the frame drawn on every pass over a copy of it, with the
// battle units, the casualty markers and the terrain block's front face.
#pragma once
#include <cstdint>

#include "battle/view/battle_scene.h"
#include "framework/graphics/viewport.h"
#include "framework/toolkit/widget.h"

class BattleCamera;
class BattleGame;
class BattleLight;
class Image;

// The view's place on the screen image.
constexpr int BattleViewX = 16, BattleViewY = 41;

// What the view does with an event over it: the screen's selection and orders take it.
using ViewEventHandler = void (*)(BattleGame& battle, InputEvent* event, Dialog* dialog);

// Regiments (level 5) are drawn only while their brigade's level is below this, by zoom step:
// from farthest away only brigades and their commands show.
inline constexpr uint8_t formationDrawDepth[5] = {5, 5, 5, 5, 4};

class BattleView : public Widget {
public:
    // Over the battle's open view: the camera sized to the view, the background (486 x 312) as
    // the render target, the depth buffer in the work arena; the frame goes to the screen
    // image at the place.
    BattleView(BattleGame& battle, Image& screenImage, Point place = Point(BattleViewX, BattleViewY));
    // The same as a child of a panel, at the rectangle's place inside it.
    BattleView(Widget* panel, Box rect, BattleGame& battle, Image& screenImage);

    // One frame onto the screen image; painted unless `nextPictureSeen` said nobody will see it.
    void draw() override;
    // Whether the next draw's picture will be seen. One that will not (the battle's loop says
    // so when the picture would reach no one) is a frame all the same, but not painted: the
    // units put themselves into the draw list, the pick records and the selection go as in
    // any frame, and the next painted one is what it would have been. Every draw after that
    // paints again.
    void nextPictureSeen(bool seen) { spare_ = !seen; }
    // Events over the view go to the handler; without one the view only shows.
    void handleEvent(InputEvent* event, Dialog* dialog) override;

    // The view's place on the screen image.
    Viewport screenView;
    ViewEventHandler onEvent = nullptr;

private:
    BattleGame& battle_;
    bool spare_ = false;
};

// The unit pass of a frame: the effect objects in the camera's window into the draw list, a
// selection the pointer has left dropped, every live formation drawn down to the zoom's depth.
// A frame that is not painted leaves the effect objects alone: each painted frame puts them
// all in again before the units, so that frame's list is the same either way.
void drawFormations(BattleGame& battle, const BattleCamera& camera, bool paint = true);
// The light from the battle clock's time of day; only a rebuild calls it.
void updateDaylight(BattleGame& battle);
// The same for a time of day in hundredths of a second.
void setDaylight(BattleLight& light, uint32_t timeOfDay);
