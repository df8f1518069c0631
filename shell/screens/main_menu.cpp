#include "shell/screens/main_menu.h"

#include "framework/graphics/font.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/mouse.h"
#include "framework/core/tick_timer.h"
#include "framework/graphics/viewport.h"
#include "framework/display/screen.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "shell/link/link_creation.h"
#include "shell/link/link_payloads.h"
#include "data/texts/names.h"
#include "data/art/game.h"

namespace {


const Box VersionLineBox{10, 363, 497, 8};

int boxNotice(Dialog* parent, const char* message, const char* buttons) {
    return runMessageBox(parent, message, buttons);
}

void showHint(const InputEvent* event, Dialog* dialog, int16_t text) {
    if (event->inside) dialog->setStatusText(getString(text));
}

Point pointerPosition() {
    if (graphicsSystem.mouse) return graphicsSystem.mouse->position;
    return Point(-1, -1);
}

// The ways a second machine can be joined, in the order of the question's buttons.
struct LinkKind {
    Link* (*create)();
    int16_t connectedText;
    int16_t failureText;
};
const LinkKind linkKinds[] = {
    {createSerialLink, texts::SerialConnected, texts::SerialFailed},
    {createModemLink, texts::ModemConnected, texts::ModemNotConnected},
    {createIpxLink, texts::NetworkConnected, texts::NetworkFailed},
};

} // namespace

FrontEndNotice frontEndNotice = boxNotice;
void resetFrontEndNotice() { frontEndNotice = boxNotice; }

// --- The screen -----------------------------------------------------------------------------

MainMenu::MainMenu() : FrontEndScreen("MainMenu") {
    allocateChildren(MainMenuChildCount);
    children[MainMenuQuit] = new QuitButton(this, gamesprite::Quit, Box(0, 372, 129, 107));
    children[MainMenuEncyclopedia] = new EncyclopediaButton(this, gamesprite::Encyclopedia, Box(129, 372, 129, 107));
    children[MainMenuOptions] = new OptionsButton(this, gamesprite::Options, Box(258, 372, 129, 107));
    children[MainMenuLoadGame] = new LoadGameButton(this, gamesprite::LoadGame, Box(387, 372, 129, 107));
    children[MainMenuInfo] = new InfoButton(this, gamesprite::Info, Box(518, 2, 120, 48));
    children[MainMenuTwoPlayer] = new TwoPlayerButton(this, gamesprite::OnePlayer, Box(518, 51, 120, 105));
    children[MainMenuSide] = new SideButton(this, gamesprite::UnionSide, Box(518, 158, 120, 105));
    children[MainMenuNewCampaign] = new NewCampaignButton(this, gamesprite::NewCampaign, Box(518, 265, 120, 105));
    children[MainMenuNewBattle] = new NewBattleButton(this, gamesprite::NewBattle, Box(518, 372, 120, 105));
    children[MainMenuEscape] = new EscapeKey(this);
    statusColour = 255;
    pump(true);
}

MainMenu::~MainMenu() {
    // A destructor may run while an exception leaves the screen: the sync point must not
    // throw out of it.
    try {
        pump(true);
    } catch (...) {
    }
}

void MainMenu::draw() {
    showPicture(isLanguage("GER") ? "art\\screens\\mn_ger.lbm" : "art\\screens\\mn_menu.lbm");
    takeStatusColour();
    if (currentScreen && currentScreen->image) {
        Viewport line(currentScreen->image->image, VersionLineBox);
        TextStyle style(&line, 0);
        style.colour = 240;
        style.flags = TextTransparent | TextCentreBlock;
        style.print("%s %s", getString(texts::Version), GameVersionText);
        currentScreen->invalidate(VersionLineBox);
    }
    WidgetGroup::draw();
}

void MainMenu::onMessage(LinkMessage* message) {
    switch (message->type) {
    case ScreenResult: {
        ScreenResultPayload r;
        const bool read = decodeScreenResult(*message, r);
        // A result without a mode belongs to another screen. A choice the menu does not have
        // came from no menu like ours: its asker is told no.
        if (read && !r.hasMode) return;
        if (!read || (r.code != MainMenuNewGame && r.code != MainMenuLoad))
            return refusePeerRequest(*message, "a choice the menu does not have");
        if (answerWhileClosing(*message, r.code == result && r.mode == gameOptions->mode)) return;
        const int16_t question = r.code == MainMenuLoad ? texts::PeerLoadQuestion
                                 : r.mode == 1          ? texts::PeerBattleQuestion
                                                        : texts::PeerCampaignQuestion;
        if (agreeWithPeer(*message, getString(question), getString(texts::PeerQuestionButtons),
                          [this] { frontEndNotice(this, getString(texts::PeerRefused), getString(texts::Ok)); })) {
            gameOptions->mode = r.mode;
            close(r.code);
        }
        break;
    }
    case TwoPlayerSetup:
        if (!applyTwoPlayerSetup(gameOptions, *message)) return refuseSharedMessage(*message, "a set-up out of range");
        children[MainMenuSide]->markForRedraw();
        children[MainMenuEncyclopedia]->markForRedraw();
        break;
    case Side:
        if (!applySide(gameOptions, *message)) return refuseSharedMessage(*message, "a side out of range");
        pinStatusMessage(getString(texts::SidesExchanged));
        children[MainMenuSide]->markForRedraw();
        break;
    default:
        break;
    }
}

int runMainMenu() {
    auto* menu = new MainMenu;
    int result;
    try {
        while (!menu->closing()) {
            uint8_t players = gameOptions->players;
            menu->step();
            if (gameOptions->players != players) {
                menu->child(MainMenuTwoPlayer)->markForRedraw();
                menu->child(MainMenuEncyclopedia)->markForRedraw();
            }
        }
        result = menu->result;
    } catch (...) {
        delete menu;
        throw;
    }
    delete menu;
    return result;
}

// --- The menu's own buttons -----------------------------------------------------------------

void LoadGameButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::LoadGameHint);
    if (!event->buttons) return;
    gameOptions->link->sendMessage(ScreenResult, encodeMainMenuResult(MainMenuLoad, gameOptions->mode),
                                   MainMenuResultSize);
}

void InfoButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::InfoHint);
    if (!event->buttons) return;
    constexpr int16_t lastPage = texts::InfoPage + texts::InfoPageCount - 1;
    for (int16_t page = texts::InfoPage; page < lastPage; ++page)
        if (runMessageBox(dialog, getString(page), getString(texts::InfoButtons)) != 0) return;
    runMessageBox(dialog, getString(lastPage), getString(texts::Ok));
}

namespace {

void askNewGame(Dialog* dialog, int16_t question, uint8_t mode) {
    if (runMessageBoxAt(dialog, pointerPosition(), getString(question), getString(texts::StartButtons)) != 0) return;
    gameOptions->link->sendMessage(ScreenResult, encodeMainMenuResult(MainMenuNewGame, mode), MainMenuResultSize);
}

} // namespace

void NewCampaignButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::NewCampaignHint);
    if (event->buttons) askNewGame(dialog, texts::NewCampaignQuestion, 0);
}

void NewBattleButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::NewBattleHint);
    if (event->buttons) askNewGame(dialog, texts::NewBattleQuestion, 1);
}

void SideButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::SideHint);
    if (!event->buttons) return;
    sendSetUp(gameOptions->link, Side, encodeSide(gameOptions->ownSide), SideSize);
}

void SideButton::draw() {
    sprite = gameOptions->ownSide == 1 ? gamesprite::UnionSide : gamesprite::ConfederateSide;
    SpriteButton::draw();
}

void TwoPlayerButton::draw() {
    sprite = gameOptions->players == 1 ? gamesprite::OnePlayer : gamesprite::TwoPlayers;
    SpriteButton::draw();
}

void TwoPlayerButton::handleEvent(InputEvent* event, Dialog* dialog) {
    showHint(event, dialog, texts::TwoPlayerHint);
    if (!event->buttons) return;
    if (gameOptions->players > 1) {
        leaveTwoPlayer(gameOptions);
        markForRedraw();
        return;
    }
    int answer = runMessageBox(nullptr, getString(texts::ConnectQuestion), getString(texts::LinkKindButtons));
    if (answer < 0 || answer >= int(sizeof linkKinds / sizeof linkKinds[0])) return;
    const LinkKind& kind = linkKinds[answer];
    Link* link = kind.create();
    if (!link) {
        frontEndNotice(nullptr, getString(kind.failureText), getString(texts::Ok));
        return;
    }
    dialog->pinStatusMessage(getString(kind.connectedText));
    delete gameOptions->link;
    gameOptions->players = 2;
    gameOptions->link = link;
    markForRedraw();
    if (link->master) {
        uint16_t seed = tickTimer ? uint16_t(tickTimer->rawCount) : 0;
        sendSetUp(link, TwoPlayerSetup, encodeTwoPlayerSetup(twoPlayerSetupFrom(gameOptions, seed)), TwoPlayerSetupSize);
    }
}
