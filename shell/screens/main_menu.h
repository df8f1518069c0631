// The main menu: new campaign, new battle or a saved game, a second player, the side, Music
// and Sound, the encyclopedia and quitting. Both machines of a linked game show it; a choice
// that starts a game closes it on both only when the other player agreed.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"
#include "shell/program/shared_buttons.h"
#include "shell/program/status_holder.h"

class Dialog;

// The version line's fixed part, after the text texts::Version.
constexpr const char* GameVersionText = "1.0.33, May 28 1995";

// The positions of the children the menu marks for redraw.
enum MainMenuChild : int {
    MainMenuQuit = 0,
    MainMenuEncyclopedia = 1,
    MainMenuOptions = 2,
    MainMenuLoadGame = 3,
    MainMenuInfo = 4,
    MainMenuTwoPlayer = 5,
    MainMenuSide = 6,
    MainMenuNewCampaign = 7,
    MainMenuNewBattle = 8,
    MainMenuEscape = 9,
    MainMenuChildCount = 10,
};

// The results.
constexpr int32_t MainMenuNewGame = 0;
constexpr int32_t MainMenuLoad = 1;
constexpr int32_t MainMenuQuitResult = -1;

// The notices the front-end screens show over themselves (a refusal, a link that failed):
// the message box with the screen as its parent, unless a test puts its own in.
using FrontEndNotice = int (*)(Dialog* parent, const char* message, const char* buttons);
extern FrontEndNotice frontEndNotice;
void resetFrontEndNotice();

class MainMenu : public FrontEndScreen {
public:
    // Makes the children, then the "MainMenu" sync point.
    MainMenu();
    // The second "MainMenu" sync point, so both machines leave at the same message.
    ~MainMenu() override;

    void draw() override;
    void onMessage(LinkMessage* message) override;

    Widget* child(int n) const { return children[n]; }
};

// Runs the menu: 0 new game (of the mode now in the options), 1 load, -1 quit.
int runMainMenu();

// The menu's own buttons.
class LoadGameButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class InfoButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class NewCampaignButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class NewBattleButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class SideButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

class TwoPlayerButton : public SpriteButton {
public:
    using SpriteButton::SpriteButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};
