// The 640 x 480 x 256 screen: an image in memory that everything is drawn into, the list of
// its rectangles changed since the last update, and the palette with its fades.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"
#include "framework/graphics/viewport.h"

class Mouse;
class VesaScreen;

struct TrueColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    // Hue 0-255 (six bands of 42), saturation 0-255 (255 full), value 0-16383 (16384 full).
    static TrueColour fromHSV(uint8_t hue, uint8_t saturation, int16_t value);
    bool operator==(const TrueColour&) const = default;
};
static_assert(sizeof(TrueColour) == 3, "palettes are stored as 256 packed triples");

constexpr int PaletteEntries = 256;
constexpr int DirtyRectNodes = 32;

class Screen {
public:
    struct RectNode {
        RectNode* next = nullptr;
        RectNode* previous = nullptr;
        Box box;
    };

    // Opens the display in mode 0x101, black, with the whole screen marked as changed; becomes
    // the current screen.
    Screen();
    // Restores the previous video mode.
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Records a changed rectangle of the screen image (clipped to the screen). With every node
    // in use it is merged into the recorded one that grows least: no change is ever lost.
    void invalidate(Box box);
    void invalidateAll();
    // Copies the changed rectangles to the display, through the mouse when there is one, then
    // carries out a pending palette change.
    void update();

    // Box b of the image (all of it when b.w is 0) to p of the screen image; invalidates it.
    void putImage(const Image& image, Point p, Box b);
    // Fills the whole image from the screen image at p.
    void grab(Image& image, Point p);
    // Colour-keyed into the screen image; the caller invalidates.
    void drawKeyed(const KeyedImage& image, Point p);

    // For the mouse pointer, which draws on the display itself.
    int copyToDisplay(const Image& image, Point p, Box b);
    int drawKeyedOnDisplay(const KeyedImage& image, Point p);
    int grabFromDisplay(Image& image, Point p);

    // Into the palette from entry first on; the next update shows them at once.
    void setPaletteEntries(int first, int count, const TrueColour* entries);
    // The next update fades from what the DAC shows to the palette in that many steps.
    void requestFade(int steps);
    // Runs a fade to the palette (null: the current fade target) to completion.
    void fadeTo(const TrueColour* target, int steps);
    // Runs a fade to black; the palette is kept, so a later requestFade brings it back.
    void fadeToBlack(int steps);

    // The number of changed rectangles waiting for the next update.
    int dirtyCount() const;

    int16_t width = 0;
    int16_t height = 0;
    VesaScreen* display = nullptr;
    OwnedViewport* image = nullptr;
    Mouse* mouse = nullptr;                // not owned
    TrueColour* palette = nullptr;         // what the screen is to show
    uint8_t paletteChangePending = 0;
    int32_t pendingFadeSteps = 0;
    TrueColour* fadeTarget = nullptr;
    TrueColour* fadeCurrent = nullptr;     // what the DAC shows
    int32_t fadeCounter = 0;
    uint8_t fading = 0;
    RectNode nodes[DirtyRectNodes];
    RectNode* dirtyHead = nullptr;
    RectNode* freeHead = nullptr;
};

// The last screen constructed; the fade step works on it. Null while none exists.
extern Screen* currentScreen;

// One step of the current screen's fade.
void fadeStep();
// All 256 entries to the DAC (8-bit components, written as 6-bit).
void setDacPalette(const TrueColour* palette);
void clearPalette(TrueColour* palette);
void copyPaletteEntries(TrueColour* palette, int first, const TrueColour* entries, int count);
// count RGB triples from source, each component shifted right by 2, into destination from
// entry first on: the 6-bit form the DAC takes.
void toDacPalette(uint8_t* destination, int first, const uint8_t* source, int count);
