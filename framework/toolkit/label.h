// Framed text labels and the framed panel that holds the body of every box.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"
#include "data/art/system.h"   // the tiles of "art\system"

class Sprite;

// Picks the tiled constructor of TextLabel.
struct TiledWith {
    int sprite;
};

class TextLabel : public Widget {
public:
    const char* text;   // not owned
    uint8_t fontNumber;
    uint8_t fillColour;
    uint8_t lightColour;
    uint8_t darkColour;
    uint8_t textColour;
    Sprite* background = nullptr;

    // Plain background.
    TextLabel(Widget* parent, Box rect, const char* text, int fontNumber, uint8_t fillColour,
              uint8_t lightColour, uint8_t darkColour, uint8_t textColour);
    // Tiled with a sprite of "art\system"; the frame colour is also the light (and unused fill)
    // colour.
    TextLabel(Widget* parent, Box rect, const char* text, int fontNumber, TiledWith sprite,
              uint8_t frameColour, uint8_t darkColour, uint8_t textColour);
    ~TextLabel() override;

    void draw() override;
};

class BackdropPanel : public WidgetGroup {
public:
    Sprite* background = nullptr;
    uint8_t lightColour;
    uint8_t darkColour;

    BackdropPanel(Widget* parent, Box rect, int spriteNumber, uint8_t lightColour, uint8_t darkColour);
    ~BackdropPanel() override;

    void draw() override;
};

// Draws text as every label and button does: transparent, each line centred, the block
// centred vertically, optionally wrapped. Nothing happens without fonts or a viewport image.
void drawCentredText(Viewport& viewport, const char* text, int fontNumber, uint8_t colour, bool wrap);
