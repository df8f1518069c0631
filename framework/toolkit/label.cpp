#include "framework/toolkit/label.h"

#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"

void drawCentredText(Viewport& viewport, const char* text, int fontNumber, uint8_t colour, bool wrap) {
    if (!text || !viewport.image || !getFont(fontNumber)) return;
    TextStyle style(&viewport, fontNumber);
    style.flags = uint8_t(TextTransparent | TextCentreLines | TextCentreBlock | (wrap ? TextWordWrap : 0));
    style.colour = colour;
    style.drawText(text);
}

TextLabel::TextLabel(Widget* parent_, Box r, const char* text_, int font, uint8_t fill, uint8_t light,
                     uint8_t dark, uint8_t textColour_)
    : Widget(parent_, r), text(text_), fontNumber(uint8_t(font)), fillColour(fill), lightColour(light),
      darkColour(dark), textColour(textColour_) {}

TextLabel::TextLabel(Widget* parent_, Box r, const char* text_, int font, TiledWith sprite, uint8_t frame,
                     uint8_t dark, uint8_t textColour_)
    : Widget(parent_, r), text(text_), fontNumber(uint8_t(font)), fillColour(frame), lightColour(frame),
      darkColour(dark), textColour(textColour_), background(takeSystemSprite(sprite.sprite)) {}

TextLabel::~TextLabel() { giveBackSprite(background); }

void TextLabel::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (background) vp.tile(*background);
    else vp.clear(fillColour);
    vp.bevel(0, 0, vp.w, vp.h, lightColour, darkColour);
    drawCentredText(vp, text, fontNumber, textColour, true);
    invalidate();
}

BackdropPanel::BackdropPanel(Widget* parent_, Box r, int spriteNumber, uint8_t light, uint8_t dark)
    : WidgetGroup(parent_, r), background(takeSystemSprite(spriteNumber)), lightColour(light), darkColour(dark) {}

BackdropPanel::~BackdropPanel() { giveBackSprite(background); }

void BackdropPanel::draw() {
    Viewport vp = screenViewport();
    if (vp.image) {
        if (background) vp.tile(*background);
        vp.bevel(0, 0, vp.w, vp.h, lightColour, darkColour);
        invalidate();
    }
    WidgetGroup::draw();
}
