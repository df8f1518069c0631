// The framed one-box text panel of the movement and battle screens, and the side panel's
// empty backdrop.
#pragma once
#include <cstdint>

#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"

class TextPanel {
public:
    Viewport viewport;
    TextStyle style;  // font 6 on the viewport above

    TextPanel(Image* image, Box rect);
    // The style points at the panel's own viewport.
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;

    // Clears to colour 29, frames it (light 31, dark 80), writes the text (null: none) centred
    // in colour 240 and invalidates the panel.
    void show(const char* text);
};

// Where the emblem of "art\game" sits over the side panel's tiles.
constexpr int SidePanelEmblemTop = 64;

// Tiles the viewport with the own side's pattern, puts the emblem centred at y 64 and
// invalidates the viewport.
void drawSidePanelBackdrop(Viewport& viewport);
