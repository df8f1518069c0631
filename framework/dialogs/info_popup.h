// A framed text box shown in the middle of the screen while the program is busy or waiting.
// Not a dialog: it takes no input, is drawn and shown at once, and puts back what it covered
// when hidden or destroyed.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

class Sprite;

class InfoPopup {
public:
    uint8_t shown = 0;
    Image savedBackground;
    Point position;
    Sprite* background = nullptr;

    explicit InfoPopup(const char* text = nullptr);
    ~InfoPopup();
    InfoPopup(const InfoPopup&) = delete;
    InfoPopup& operator=(const InfoPopup&) = delete;

    // Shows or replaces the text; the box never shrinks while shown.
    void show(const char* text);
    // The display changes at the next update.
    void hide();
};
