/*
 * Implements the picture buttons that several game screens share, and the Escape key. Each
 * handleEvent first shows its hint while the pointer is inside, then acts only on a press
 * (non-zero event->buttons). Buttons that end a shared screen do not close it themselves: they
 * send ScreenResult or SaveRequest through the link in gameOptions, and the screen closes when the
 * message is applied. Quit and Escape leave two-player play at once. The Options menu toggles
 * music and sound in gameOptions and writes each switch to "qfn.ini".
 */
#include "shell/program/shared_buttons.h"

#include <cstdio>
#include <cstring>

#include "framework/files/config_file.h"
#include "framework/toolkit/dialog.h"
#include "framework/sound/effect_player.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/mouse.h"
#include "framework/sound/music_jukebox.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "data/texts/names.h"
#include "data/art/game.h"

namespace {

constexpr int OptionsLabelSize = 50;
constexpr uint8_t GreyedColour = 240;

// The pointer where the hand left it; the screen's centre without a mouse.
Point pointerPosition() {
    if (Mouse* mouse = graphicsSystem.mouse) return mouse->position;
    return Point(320, 240);
}

void showHint(InputEvent* event, Dialog* dialog, int16_t hint) {
    // The hint needs both the pointer inside and a dialog; on a GameScreen, setStatusText also
    // marks the pass so the line is not blanked.
    if (event->inside && dialog) dialog->setStatusText(getString(hint));
}

void sendScreenResult(int32_t value) {
    // The value is encoded into 4 bytes. Without options or a link nothing is sent, so the press
    // has no effect.
    if (gameOptions && gameOptions->link) gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(value), 4);
}

// Game sprites of the options, or null before the start-up has opened them.
SpriteLibrary* gameSprites() { return gameOptions ? gameOptions->gameSprites : nullptr; }

// The switch in gameOptions has already changed; setBool's result only decides whether the player
// is told that it was not kept.
void saveSwitch(const char* key, bool on) { tellIfSettingNotKept(ConfigFile("qfn.ini").setBool(key, on)); }

} // namespace

void (*encyclopediaEntry)() = nullptr;

// --- SpriteButton -------------------------------------------------------------------------

SpriteButton::SpriteButton(Widget* owner, int sprite_, Box rect, uint16_t key1, uint16_t key2)
    : Widget(owner, rect, key1, key2), sprite(uint8_t(sprite_)) {}

void SpriteButton::draw() {
    Viewport v = screenViewport();
    SpriteLibrary* sprites = gameSprites();
    // Before start-up has opened the sprites, or without a screen image, nothing is drawn.
    if (!v.image || !sprites) return;
    sprites->drawCentred(v, sprite);
    invalidate();
}

Point SpriteButton::centre() const {
    Point p = absolutePosition();
    // With the top-left at (100, 50) and a size of 129 x 107, the centre is (164, 103).
    return Point(p.x + w / 2, p.y + h / 2);
}

// --- The shared buttons -------------------------------------------------------------------

ExitButton::ExitButton(Widget* owner, Point topLeft, uint16_t key1, uint16_t key2)
    : SpriteButton(owner, isLanguage("GER") ? gamesprite::ExitButtonGerman : gamesprite::ExitButton,
                   Box(topLeft.x, topLeft.y, ExitButtonWidth, ExitButtonHeight), key1, key2) {}

void ExitButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::ExitHint);
    if (!event->buttons) return;
    // runMessageBoxAt returns 0 for the first button (yes); any other answer leaves the screen as
    // it is.
    if (runMessageBoxAt(dialog, centre(), getString(texts::ExitQuestion), getString(texts::ExitButtons)) == 0)
        sendScreenResult(-2);
}

void StartButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::StartHint);
    if (!event->buttons) return;
    if (runMessageBoxAt(dialog, pointerPosition(), getString(texts::StartQuestion), getString(texts::StartButtons)) == 0)
        sendScreenResult(0);
}

void SaveButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::SaveGame);
    if (!event->buttons) return;
    // No question is asked, and the message has no payload.
    if (gameOptions && gameOptions->link) gameOptions->link->sendMessage(SaveRequest, nullptr, 0);
}

std::string saveFailureText(const char* fileName, const char* why) {
    char text[600];
    // The result is cut to fit 600 bytes, and a null argument prints as an empty string.
    std::snprintf(text, sizeof text, checkedFormat(texts::SaveFailed, "%s%s", "The game could not be saved as %s:\r%s"),
                  fileName ? fileName : "", why ? why : "");
    return text;
}

void optionsMenuLabel(char* out, int size, int16_t nameText, bool on) {
    // A size of 0 or less writes nothing, not even a terminator; otherwise snprintf always
    // terminates. "Music: On" takes 10 of the 50 bytes.
    if (size <= 0) return;
    // Two texts can only ever be cut here; the label is never longer than the buffer.
    const char* name = getString(nameText);
    const char* state = getString(on ? texts::On : texts::Off);
    snprintf(out, size_t(size), "%s: %s", name, state);
}

void OptionsButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::OptionsHint);
    if (!event->buttons || !gameOptions) return;
    // The menu opens again after each toggle so that its labels show the new state. Choices 1 and
    // 2 are the two labels; any other answer, OK included, leaves.
    for (;;) {
        char music[OptionsLabelSize];
        char sound[OptionsLabelSize];
        optionsMenuLabel(music, OptionsLabelSize, texts::Music, gameOptions->music != 0);
        optionsMenuLabel(sound, OptionsLabelSize, texts::Sound, gameOptions->sound != 0);
        const char* labels[] = {music, sound, nullptr};
        int32_t choice = popupMenuAt(dialog, nullptr, labels, getString(texts::Ok), centre());
        if (choice == 1) {
            gameOptions->music = gameOptions->music ? 0 : 1;
            // Off silences the song now; on lets the jukebox start one at its next run.
            if (!gameOptions->music && gameOptions->jukebox) {
                gameOptions->jukebox->pause();
                gameOptions->jukebox->resume();
            }
            saveSwitch("Music", gameOptions->music != 0);
        } else if (choice == 2) {
            gameOptions->sound = gameOptions->sound ? 0 : 1;
            // Effects that are already playing are cut off as well.
            if (!gameOptions->sound) effectVoices.stopAll();
            saveSwitch("Sound", gameOptions->sound != 0);
        } else {
            return;
        }
    }
}

void QuitButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::QuitHint);
    if (!event->buttons) return;
    if (runMessageBoxAt(dialog, centre(), getString(texts::QuitQuestion), getString(texts::QuitButtons)) != 0) return;
    // This machine's screen closes with -1, and the quit flag ends runScreens' loop once the
    // screens return.
    if (dialog) dialog->close(-1);
    if (gameOptions) {
        gameOptions->flags |= OptionQuit;
        leaveTwoPlayer(gameOptions);
    }
}

void EncyclopediaButton::handleEvent(InputEvent* event, Dialog* dialog) {
    // With two players both the hint and the press are ignored, and the hotkeys with them.
    if (!gameOptions || gameOptions->players != 1) return;
    showHint(event, dialog, texts::EncyclopediaHint);
    if (!event->buttons) return;
    if (encyclopediaEntry) encyclopediaEntry();
    // The encyclopedia has drawn over the screen, so the whole screen is redrawn.
    if (dialog) dialog->dialogFlags |= Dialog::FullRedraw;
}

void EncyclopediaButton::draw() {
    SpriteButton::draw();
    if (!gameOptions || gameOptions->players == 1) return;
    Screen* screen = currentScreen;
    if (!screen || !screen->image) return;
    Point p = absolutePosition();
    // The grey is stippled over the picture that has just been drawn.
    screen->image->stipple(Box(p.x, p.y, w, h), GreyedColour);
}

// --- EscapeKey ----------------------------------------------------------------------------

EscapeKey::EscapeKey(Widget* owner) : Widget(owner, Box(0, 0, 0, 0), 27, 0) {}

void EscapeKey::handleEvent(InputEvent* event, Dialog*) {
    if (!event->buttons) return;
    // Game time stands still while the question is up.
    if (tickTimer) tickTimer->frozen = 1;
    int answer = runMessageBoxAt(nullptr, pointerPosition(), getString(texts::AbandonQuestion),
                                 getString(texts::QuitButtons));
    // The tick is unfrozen whatever the answer is.
    if (tickTimer) tickTimer->frozen = 0;
    if (answer != 0) return;
    if (gameOptions) leaveTwoPlayer(gameOptions);
    // leaveTwoPlayer comes first so that the peer hears HangUp before the unwinding starts.
    throw AbandonGame();
}
