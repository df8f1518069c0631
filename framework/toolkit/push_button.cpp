#include "framework/toolkit/push_button.h"

#include "framework/toolkit/dialog.h"
#include "framework/graphics/draw.h"
#include "framework/toolkit/label.h"
#include "framework/media/sprite_library.h"

PushButton::PushButton(Widget* parent_, Box r, int font, int32_t id_, const char* text_, uint16_t hotkey,
                       bool owns)
    : Widget(parent_, r, hotkey, 0), text(text_), id(id_), fontNumber(uint8_t(font)), ownsText(owns ? 1 : 0),
      background(takeSystemSprite(systemsprite::Button)) {}

PushButton::~PushButton() {
    giveBackSprite(background);
    if (ownsText) delete[] text;
}

void PushButton::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->buttons != 0 && dialog) dialog->close(id);
}

void PushButton::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (background) vp.tile(*background);
    vp.bevel(0, 0, vp.w, vp.h, 242, 250);
    drawCentredText(vp, text, fontNumber, 240, false);
    invalidate();
}
