// The status line of a game screen, and the shape every shared game screen has: a Dialog that
// is also a LinkReceiver and a StatusHolder.
#pragma once
#include <cstdint>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/rect.h"
#include "shell/link/link_receiver.h"

// Keeps the status line's text and redraws the line only when it changes. A pinned message
// (a link notice, a question's outcome) survives the blanking of later passes.
class StatusHolder {
public:
    uint8_t pinned = 0;
    char* text = nullptr;  // owned copy of the last text set, or null
    // The line stands as setText last drew it empty: nothing was drawn over it since.
    uint8_t shownEmpty = 0;

    StatusHolder() = default;
    virtual ~StatusHolder();
    StatusHolder(const StatusHolder&) = delete;
    StatusHolder& operator=(const StatusHolder&) = delete;

    // Draws the line with the text, or empty for null.
    virtual void show(const char* text) = 0;
    // Whether an empty line drawn now would differ from the one shown: a line that shows
    // something of its own when empty (the campaign's victory gauge) says when that moved.
    virtual bool emptyLineMoved() const { return false; }

    // Null while a message is pinned, the text already kept, or null on the empty line as it
    // stands, changes nothing; otherwise the text is kept and shown and the pin is dropped.
    void setText(const char* text);
    // Shows the text and pins it; the kept text stays.
    void pinMessage(const char* text);
};

// A screen both machines show. The name is the receiver's sync name and must outlive the
// screen. The derived screen implements onMessage and show.
class GameScreen : public Dialog, public LinkReceiver, public StatusHolder {
public:
    explicit GameScreen(const char* name, Dialog* linkedParent = nullptr);

    // Pumps the link without a sync point.
    void poll() override;
    // A screen drawn whole has its status line drawn over.
    void refresh() override;
    // Keeps the text and marks the pass, so that the step does not blank the line.
    void setStatusText(const char* text) override;
    void pinStatusMessage(const char* text) override;

    // A request that finds the screen closing on its own (the night over at 07:00 on this
    // machine's clock): the peer's is answered at once without asking this player, yes when it
    // asks for what the screen closes with (closesSo), so that its asker is not left waiting
    // (true: nothing more to do). Our own is awaited as at any time (false), and the peer's yes
    // still decides the result.
    bool answerWhileClosing(const LinkMessage& message, bool closesSo);
};

// The status line of "MainMenu" and "Realism": centred font-0 text in colour 240 on the
// colour the background picture has at the line's corner.
inline const Box FrontEndStatusBox{10, 1, 497, 8};

class FrontEndScreen : public GameScreen {
public:
    using GameScreen::GameScreen;

    // Call just after the background picture was shown: takes the screen image's colour at
    // the status line's top-left corner.
    void takeStatusColour();
    void show(const char* text) override;

    uint8_t statusColour = 0;
};

// The screen image's pixel, 0 without a screen.
uint8_t screenPixel(Point p);
// The front-end status line drawn in that colour (text may be null).
void drawFrontEndStatusLine(uint8_t colour, const char* text);
