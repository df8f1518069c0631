#include "shell/screens/realism_screen.h"

#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "shell/screens/clock_widget.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "shell/screens/main_menu.h"
#include "data/texts/names.h"
#include "data/art/game.h"

namespace {


constexpr int PresetCount = RealismLevelMax + 1;
constexpr int LevelSpriteOffsetY = 53;

// Setting k sits in column k mod 3 and row k div 3.
Box settingBox(int k) {
    static const int16_t columns[3] = {18, 206, 386};
    static const int16_t rows[3] = {13, 133, 253};
    return Box(columns[k % 3], rows[k / 3], 113, 106);
}

void drawGameSprite(int number, Point at) {
    SpriteLibrary* library = gameOptions->gameSprites;
    if (!library) return;
    Sprite* sprite = library->get(number);
    graphicsSystem.drawKeyed(*sprite, at);
    sprite->release();
}

} // namespace

uint8_t clickedLevel(uint8_t level, int buttons) {
    if (buttons == 1) return level >= RealismLevelMax ? 0 : uint8_t(level + 1);
    if (buttons & 2) return level == 0 ? RealismLevelMax : uint8_t(level - 1);
    return level;
}

// --- The screen -----------------------------------------------------------------------------

RealismScreen::RealismScreen() : FrontEndScreen("Realism") { pump(true); }

RealismScreen::~RealismScreen() {
    // May run while an exception leaves the screen: the sync point must not throw out of it.
    try {
        pump(true);
    } catch (...) {
    }
}

void RealismScreen::makeChildren(const uint8_t* settings, int count) {
    allocateChildren(RealismFirstSetting + count);
    children[RealismExit] = new ExitButton(this, Point(0, 372));
    children[RealismClock] = new ClockWidget(this, Point(129, 372), &date, false);
    children[RealismOptions] = new OptionsButton(this, gamesprite::Options, Box(258, 372, 129, 107));
    children[RealismEncyclopedia] = new EncyclopediaButton(this, gamesprite::Encyclopedia, Box(387, 372, 129, 107));
    children[RealismStart] = new StartButton(this, gamesprite::Start, Box(516, 372, 123, 107));
    children[RealismEscape] = new EscapeKey(this);
    for (int level = 0; level < PresetCount; ++level)
        children[RealismFirstPreset + level] =
            new PresetButton(this, uint8_t(level), Box(517, 1 + 74 * level, 123, 75));
    for (int i = 0; i < count; ++i) {
        int position = RealismFirstSetting + i;
        children[position] = new SettingButton(this, settings[i], settingBox(settings[i]));
        settingWidget_[settings[i]] = uint8_t(position);
    }
}

CampaignRealismScreen::CampaignRealismScreen() {
    static const uint8_t all[RealismSettingCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    makeChildren(all, RealismSettingCount);
}

BattleRealismScreen::BattleRealismScreen() {
    static const uint8_t battle[] = {RealismAttrition, RealismProduction, RealismPace,
                                     RealismFatigue,   RealismMovement,   RealismCommand};
    makeChildren(battle, int(sizeof battle));
}

void RealismScreen::draw() {
    showPicture("art\\screens\\realism.lbm");
    takeStatusColour();
    setStatusText(getString(texts::RealismStanding));
    WidgetGroup::draw();
}

void RealismScreen::onMessage(LinkMessage* message) {
    switch (message->type) {
    case RealismChange: {
        RealismChangePayload change;
        // A change no honest peer sends (a setting over 8, a level over 4) is dropped whole.
        if (!decodeRealismChange(*message, change) || !applyRealismChange(gameOptions, *message))
            return refuseSharedMessage(*message, "a realism setting or level out of range");
        pinStatusMessage(getString(texts::RealismChanged));
        if (change.index == RealismPresetIndex) {
            for (int k = 0; k < RealismSettingCount; ++k)
                if (Widget* w = settingWidget(k)) w->markForRedraw();
        } else if (Widget* w = settingWidget(change.index)) {
            w->markForRedraw();
        }
        break;
    }
    case ScreenResult: {
        ScreenResultPayload r;
        if (!decodeScreenResult(*message, r) || r.hasMode) return;
        // A button not here: its asker is told no.
        if (r.code != RealismStartResult && r.code != RealismBackResult)
            return refusePeerRequest(*message, "a result the realism screen does not have");
        if (answerWhileClosing(*message, r.code == result)) return;
        const bool back = r.code == RealismBackResult;
        const char* question = getString(back ? texts::PeerExitQuestion : texts::PeerStartQuestion);
        const char* buttons = getString(back ? texts::ExitButtons : texts::PeerQuestionButtons);
        if (agreeWithPeer(*message, question, buttons,
                          [this] { frontEndNotice(this, getString(texts::PeerRefused), getString(texts::Ok)); }))
            close(r.code);
        break;
    }
    default:
        break;
    }
}

namespace {

template <class Form>
int runRealism() {
    auto* screen = new Form;
    int result;
    try {
        while (!screen->closing()) {
            screen->date.setFromSystemClock();
            screen->step();
        }
    } catch (...) {
        delete screen;
        throw;
    }
    writeRealismKey(gameOptions);
    result = screen->result;
    delete screen;
    return result;
}

} // namespace

int runCampaignRealism() { return runRealism<CampaignRealismScreen>(); }
int runBattleRealism() { return runRealism<BattleRealismScreen>(); }

// --- Setting and preset buttons -------------------------------------------------------------

SettingButton::SettingButton(RealismScreen* owner, uint8_t setting, Box rect)
    : Widget(owner, rect), screen(owner), index(setting) {}

void SettingButton::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->buttons) {
        uint8_t level = clickedLevel(gameOptions->realism[index].value(), event->buttons);
        // Takes effect when the message is applied, on both machines alike.
        sendSetUp(gameOptions->link, RealismChange, encodeRealismChange(index, level), RealismChangeSize);
        markForRedraw();
    }
    if (event->inside) dialog->setStatusText(getString(int16_t(texts::SettingHint + index)));
}

void SettingButton::draw() {
    Point at = absolutePosition();
    drawGameSprite(gamesprite::SettingLevel + gameOptions->realism[index].value(), Point(at.x, at.y + LevelSpriteOffsetY));
    drawGameSprite(gamesprite::Setting + index, at);
    invalidate();
}

PresetButton::PresetButton(RealismScreen* owner, uint8_t level, Box rect)
    : Widget(owner, rect), screen(owner), index(level) {}

void PresetButton::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->buttons)
        sendSetUp(gameOptions->link, RealismChange, encodeRealismChange(RealismPresetIndex, index), RealismChangeSize);
    if (event->inside) dialog->setStatusText(getString(int16_t(texts::PresetHint + index)));
}

void PresetButton::draw() {
    drawGameSprite(gamesprite::Preset + index, absolutePosition());
    invalidate();
}
