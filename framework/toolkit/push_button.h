// The push button: closes its dialog with its id when clicked (either button) or when its
// hotkey is pressed.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"

class Sprite;

class PushButton : public Widget {
public:
    const char* text;   // may hold carriage returns
    int32_t id;
    uint8_t fontNumber;
    uint8_t ownsText;
    Sprite* background = nullptr;

    PushButton(Widget* parent, Box rect, int fontNumber, int32_t id, const char* text, uint16_t hotkey,
               bool ownsText);
    ~PushButton() override;

    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};
