// The one question and error box of the system.
#pragma once
#include <cstdint>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/image.h"

class MessageBox : public Dialog {
public:
    Image savedBackground;
    Point savedPosition;

    // The position is the box's centre; a coordinate below 0 centres it in that direction.
    // With an entry buffer the box holds a one-line entry on it (digits only when asked).
    MessageBox(Dialog* linkedParent, Point position, const char* message, const char* buttons,
               char* entryBuffer = nullptr, int bufferLength = 0, bool digitsOnly = false);
    // Puts the screen area back.
    ~MessageBox() override;
};

// Shows the message (lines separated by CR) with the buttons (labels separated by "|") over
// the current screen and returns the index of the pressed button, or -1 when the linked
// parent closed meanwhile. The first button answers Enter, the second Esc, each further one
// the first character of its label. Before the graphics start and after they shut down it
// throws the message as an Error instead.
int runMessageBoxAt(Dialog* linkedParent, Point position, const char* message, const char* buttons);
int runMessageBox(Dialog* linkedParent, const char* message, const char* buttons);

// Makes the data-file lookup ask through a message box (done once at start-up).
void installDataFileRetryBox();
