// A list of menu items that highlights the row under the pointer and closes its dialog with
// the id of the row clicked.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"

class Sprite;

// A list ends with an item whose text is null. Texts beginning with "-" are separators; items
// with id 0 (titles, separators) cannot be chosen.
struct MenuItem {
    const char* text;
    int32_t id;
};

class ListBox : public Widget {
public:
    const MenuItem* items;   // not copied: must outlive the list box
    int32_t highlighted = -1;
    int16_t rowHeight = 0;
    Sprite* background = nullptr;

    ListBox(Widget* parent, Box rect, const MenuItem* items);
    ~ListBox() override;

    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;

    int32_t itemCount() const;
};

constexpr int ListFont = 2;
