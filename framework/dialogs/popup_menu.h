// A small modal list of choices shown at a point; returns the id of the entry clicked.
#pragma once
#include <cstdint>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/image.h"
#include "framework/dialogs/list_box.h"

class PopupMenu : public Dialog {
public:
    Image savedBackground;
    Point savedPosition;

    // The position is the popup's centre; a coordinate below 0 centres it in that direction.
    PopupMenu(Dialog* linkedParent, const MenuItem* items, Point position);
    ~PopupMenu() override;
};

// The chosen id, or -1 when the linked parent closed.
int32_t runPopupMenu(Dialog* linkedParent, const MenuItem* items, Point position);
// Items built from an optional title, the null-terminated texts (ids 1 to n) and an optional
// cancel text (id -1), each group set off by a separator.
int32_t popupMenuAt(Dialog* linkedParent, const char* title, const char* const* texts, const char* cancelText,
                    Point position);
// popupMenuAt at the mouse pointer.
int32_t popupMenu(Dialog* linkedParent, const char* title, const char* const* texts, const char* cancelText);
