/*
 * Shows a framed, centred line of text outside the dialog system, drawn and pushed to the screen
 * at once. The panel sprite is taken for the popup's whole life and given back in the destructor.
 * show grabs the area under the box, then tiles, bevels and writes the text. hide pastes that area
 * back and clears it. shown and savedBackground together say whether there is anything to restore.
 */
#include "framework/dialogs/info_popup.h"

#include <algorithm>

#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/label.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"

InfoPopup::InfoPopup(const char* text) : background(takeSystemSprite(systemsprite::Panel)) {
    if (text) show(text);
}

InfoPopup::~InfoPopup() {
    giveBackSprite(background);
    // The destructor updates the screen itself so the restored area appears at once, whereas hide
    // alone leaves that to the next update.
    if (shown) {
        hide();
        if (graphicsSystem.screen) graphicsSystem.screen->update();
    }
}

void InfoPopup::hide() {
    if (!shown) return;
    if (graphicsSystem.screen && !savedBackground.empty()) graphicsSystem.putImage(savedBackground, position);
    // The area is taken before savedBackground is emptied, because emptying it loses the size.
    Box area(position.x, position.y, savedBackground.width, savedBackground.height);
    savedBackground.resize(0, 0);
    shown = 0;
    if (graphicsSystem.screen) graphicsSystem.screen->invalidate(area);
}

void InfoPopup::show(const char* text) {
    Screen* screen = graphicsSystem.screen;
    // Without a screen image nothing is drawn, and shown keeps its value.
    if (!screen || !screen->image || !screen->image->image) return;
    if (!text) text = "";
    Font* font = getFont(2);
    Point extent = font ? font->textExtent(text) : Point(0, 0);
    // Kept whole on the screen, however long the text.
    int W = std::min(extent.x + 16, int(screen->width));
    int H = std::min(extent.y + 16, int(screen->height));
    if (shown) {
        // A new text that fits reuses the current box so it never shrinks; a larger one restores
        // the old area and grabs a new one.
        if (W <= savedBackground.width && H <= savedBackground.height) {
            W = savedBackground.width;
            H = savedBackground.height;
        } else {
            hide();
        }
    }
    if (!shown) {
        position = Point((screen->width - W) / 2, (screen->height - H) / 2);
        savedBackground.resize(W, H);
        graphicsSystem.grabImage(savedBackground, position);
    }
    Viewport vp(screen->image->image, Box(position.x, position.y, W, H));
    if (background) vp.tile(*background);
    vp.bevel(0, 0, W, H, 242, 250);
    if (font) {
        TextStyle style(&vp, 2);
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        style.colour = 240;
        style.drawText(text);
    }
    screen->invalidate(Box(position.x, position.y, W, H));
    screen->update();
    shown = 1;
}
