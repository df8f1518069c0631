// The large picture buttons of the game screens, drawn from "art\game", and the buttons that
// several screens share. A button that ends a shared screen only sends a ScreenResult through
// the link; both machines close the screen when the message is applied.
#pragma once
#include <cstdint>
#include <string>

#include "framework/toolkit/widget.h"
#include "shell/program/game_exceptions.h"  // AbandonGame, thrown by the Escape key

constexpr int ExitButtonWidth = 129;
constexpr int ExitButtonHeight = 107;

// A widget showing one picture of the game sprite library, centred in its rectangle. Events
// are ignored; the shared buttons below add their actions.
class SpriteButton : public Widget {
public:
    uint8_t sprite;

    SpriteButton(Widget* owner, int sprite, Box rect, uint16_t hotkey1 = 0, uint16_t hotkey2 = 0);

    void draw() override;

    // The button's centre on the screen, halves rounding toward zero.
    Point centre() const;
};

// Asks "Leave this screen and go back?" at the button; yes sends ScreenResult -2.
class ExitButton : public SpriteButton {
public:
    // 129 x 107 at the point; the German picture when the language is "GER".
    ExitButton(Widget* owner, Point topLeft, uint16_t hotkey1 = 0, uint16_t hotkey2 = 0);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// Asks at the pointer whether to begin; yes sends ScreenResult 0.
class StartButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// Sends SaveRequest; the link receiver and the screen carry out the save.
class SaveButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// The word on a save that failed: the file's name and why.
std::string saveFailureText(const char* fileName, const char* why);

// The Music and Sound menu; each switch is written to "qfn.ini" at once.
class OptionsButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// Asks, then closes this machine's screen with -1, sets the quit flag and leaves two-player.
class QuitButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// Opens the encyclopedia in a one-player game; with two players it is drawn greyed and is
// deaf to the pointer and its hotkeys.
class EncyclopediaButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

// What the Encyclopedia button runs; the screen is fully redrawn after it returns. The
// program sets it (the low-memory build leaves the program instead); null does nothing.
extern void (*encyclopediaEntry)();

// The Esc key of a game screen: with the game tick frozen, asks whether to abandon the game;
// yes leaves two-player play and throws AbandonGame.
class EscapeKey : public Widget {
public:
    // A 0 x 0 rectangle at (0, 0), so only its hotkey reaches it.
    explicit EscapeKey(Widget* owner);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// The Options menu's two labels ("Music: On", "Sound: Off") into buffers of size bytes, cut
// to fit.
void optionsMenuLabel(char* out, int size, int16_t nameText, bool on);
