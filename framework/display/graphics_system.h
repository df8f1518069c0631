// The display side of a program, brought up and taken down as one: the DOS handlers, the game
// tick, the fonts, the screen, the toolkit's sprite libraries, the mouse and the first palette.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

class Mouse;
class Screen;
class SpriteLibrary;

class GraphicsSystem {
public:
    GraphicsSystem() = default;
    // Takes down whatever is still up.
    ~GraphicsSystem();
    GraphicsSystem(const GraphicsSystem&) = delete;
    GraphicsSystem& operator=(const GraphicsSystem&) = delete;

    // Brings everything up and fades in "art\palette.lbm". On an Error what was made stays
    // here and started stays 0; shutDown takes it down.
    void start();
    // Deletes exactly what exists, in order; safe to call again.
    void shutDown();

    // The whole image to p of the screen image, invalidated.
    void putImage(const Image& image, Point p);
    // Fills the image from the screen image at p.
    void grabImage(Image& image, Point p);
    // Colour-keyed into the screen image without invalidating (the caller does).
    void drawKeyed(const KeyedImage& image, Point p);

    uint8_t started = 0;
    Mouse* mouse = nullptr;
    Screen* screen = nullptr;
    SpriteLibrary* mice = nullptr;     // "art\mice": the pointer shapes
    SpriteLibrary* system = nullptr;   // "art\system": the toolkit's tiles and glyphs
};

extern GraphicsSystem graphicsSystem;

// Fades to black, loads the full-screen picture and its palette into the screen and asks the
// next update to show it with a 20-step fade-in.
void showPicture(const char* name);
