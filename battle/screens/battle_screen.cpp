#include "battle/screens/battle_screen.h"

#include "battle/ai/battle_planner.h"
#include "battle/game/battle_game.h"
#include "battle/state/planner_calls.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_side_panel.h"
#include "battle/screens/battle_view.h"
#include "battle/view/battle_sound.h"
#include "battle/files/saved_battles.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/core/tick_timer.h"
#include "framework/sound/effect_player.h"
#include "platform/machine.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/text_panel.h"

namespace {

const char* const BattleScreenName = "Battle";

Image* screenImage() {
    if (!currentScreen || !currentScreen->image || !currentScreen->image->image)
        throw Error::format("The battle screen needs the screen");
    return currentScreen->image->image;
}

// The computer opponent of a one-player battle, made here and only here. A side with no unit on
// the field gets none.
std::unique_ptr<BattlePlanner> makeBattlePlanner(BattleGame& battle, uint8_t side, uint8_t aiFlag) {
    auto planner = std::make_unique<BattlePlanner>(battle);
    if (!planner->openingPlan(side, aiFlag)) return nullptr;
    return planner;
}

// What this machine hears of the battle: each effect through the battle's effect player, as loud
// and as far to the side as the view's camera places it. A louder sound takes a voice from a
// quieter one, never the other way round.
class ViewEars : public BattleSounds {
public:
    explicit ViewEars(BattleGame& battle) : battle_(battle) {}
    void play(BattleEffect effect, MapPoint at) override {
        if (!battle_.effects || !battle_.scene) return;
        const BattleCamera& camera = battle_.scene->camera;
        const BattleSoundLevel level = battleSoundLevel(camera, at.x, at.y);
        playBattleSound(*battle_.effects, camera, int16_t(effect), at.x, at.y, uint8_t(level.volume));
    }

private:
    BattleGame& battle_;
};

} // namespace

BattleScreen::BattleScreen(BattleGame& battle)
    : GameScreen(BattleScreenName), battle_(battle), loop_(battle, *this), screenLink_(battle.screen, this) {
    if (!battle.scene) throw Error::format("The battle's view is not open");
    Image* image = screenImage();
    Widget** c = allocateChildren(BattleChildRoom - 1);
    int n = 0;
    c[n++] = new ExitButton(this, BattleExitButtonAt);
    c[n++] = new BattleClockWidget(this, battle, BattleClockAt);
    c[n++] = new OptionsButton(this, gamesprite::Options, Box(BattleOptionsButtonAt.x, BattleOptionsButtonAt.y,
                                                              ExitButtonWidth, ExitButtonHeight));
    c[n++] = new SaveButton(this, gamesprite::SaveGame,
                            Box(BattleSaveButtonAt.x, BattleSaveButtonAt.y, ExitButtonWidth, ExitButtonHeight));
    c[n++] = new EscapeKey(this);
    c[n++] = new BattleCameraPanel(this, battle);
    c[n++] = new BattleSidePanel(battle);
    c[n++] = new BattleViewPanel(this, battle, *image, handleViewEvent);
    statusPanel_ = std::make_unique<TextPanel>(image, BattleStatusLineBox);
    statusLink_.emplace(battle.statusPanel, statusPanel_.get());
    pump(true);
}

BattleScreen::~BattleScreen() {
    try {
        pump(true);
    } catch (...) {
    }
}

void BattleScreen::draw() {
    // The whole screen is drawn again, the view's place with it: its picture must come too.
    if (battle_.viewPanel && battle_.viewPanel->view) battle_.viewPanel->view->nextPictureSeen(true);
    showPicture("art\\screens\\playscrn.lbm");
    drawStatusLine(nullptr);
    battle_.scene->textures.installPalette();
    WidgetGroup::draw();
}

void BattleScreen::drawStatusLine(const char* text) {
    if (battle_.statusPanel) battle_.statusPanel->show(text);
}

void BattleScreen::poll() {
    if (pause) {
        loop_.pausedPass();
        effectVoices.reap();
        return;
    }
    const int32_t ended = loop_.pass();
    // The unit update deletes destroyed units: a selection of one goes with its menu.
    forgetLostSelection(battle_, this);
    // Drawn again only when its hands or its date move.
    if (battle_.clockWidget) battle_.clockWidget->markIfMoved();
    // Nightfall and a side gone end the battle even when the players agreed in this pass.
    if (ended != BattleGoesOn) close(ended);
    effectVoices.reap();
}

void BattleScreen::onMessage(LinkMessage* message) {
    if (!message) return;
    if (message->type != ScreenResult) {
        loop_.onMessage(*message);
        return;
    }
    ScreenResultPayload r;
    // Only leaving and resolving the rest end a battle. Anything else came from no battle screen
    // like ours: its asker is told no.
    if (!decodeScreenResult(*message, r) || r.hasMode || (r.code != BattleLeft && r.code != BattleResolveRest))
        return refusePeerRequest(*message, "a result the battle screen does not have");
    if (answerWhileClosing(*message, r.code == result)) return;
    const bool resolve = r.code == BattleResolveRest;
    if (agreeWithPeer(*message, getString(resolve ? texts::PeerResolveQuestion : texts::PeerExitQuestion),
                      getString(resolve ? texts::PeerResolveButtons : texts::ExitButtons), [] {
                          // Through the link's prompts, as the questions between the players go.
                          linkPrompts.ask(getString(texts::PeerNotReady), getString(texts::Ok));
                      }))
        close(r.code);
}

void BattleScreen::saveGameAs(const char* name) {
    try {
        saveBattle(name, battle_);
    } catch (const Error& e) {
        // The battle goes on; the old file, if any, is whole.
        runMessageBox(this, saveFailureText(name, e.message()).c_str(), getString(texts::Ok));
    }
}

int32_t runBattleLoop(BattleGame* battle, uint8_t aiFlag) {
    if (!battle) throw Error::format("No battle to run");
    // The battle's sounds stop on every way out, before the screen goes.
    struct StopVoices {
        ~StopVoices() { effectVoices.stopAll(); }
    };
    // The commands the planner lent to its top command go back to the campaign's tree when the
    // loop returns, whichever way, before anyone reckons the outcome.
    struct ReturnLent {
        BattlePlanner* planner = nullptr;
        ~ReturnLent() {
            if (planner) planner->returnLentCommands();
        }
    } returnLent;
    // The battle is heard while its screen stands, on each machine by its own view.
    struct Listening {
        BattleGame& battle;
        ViewEars ears{battle};
        explicit Listening(BattleGame& b) : battle(b) { battle.sounds = &ears; }
        ~Listening() {
            if (battle.sounds == &ears) battle.sounds = nullptr;
        }
    };
    int32_t result = 0;
    {
        BattleScreen screen(*battle);
        StopVoices stopVoices;
        Listening listening(*battle);
        // Before the first pass, as on the other machine: no message is applied before it.
        screen.loop().marchIndependentsIn();
        if (gameOptions && gameOptions->players == 1) {
            auto planner = makeBattlePlanner(*battle, uint8_t(gameOptions->ownSide ^ 3), aiFlag);
            returnLent.planner = planner.get();
            battle->aiPlanner = std::move(planner);
        }
        rebuildView(*battle);
        screen.loop().start();
        while (!screen.closing()) {
            if (battle->viewPanel && battle->viewPanel->view) {
                BattleView& view = *battle->viewPanel->view;
                view.markForRedraw();
                // A picture that would reach no one (the window shows one a refresh; headless,
                // only what the script looks at) is spared; the pass is the same without it.
                view.nextPictureSeen(platform::pictureWanted());
            }
            screen.step();
            // In the window the next pass waits for the clock's next tick, for input, or for
            // nothing when the units are behind it. The passes' clock steps are the same ticks
            // whenever they come, so the battle keeps its pace.
            if (!screen.closing() && !screen.loop().behind() && tickTimer)
                platform::sleepUntil(platform::nowMicros() + tickTimer->microsUntilNextTick());
        }
        result = screen.result;
    }
    return result;
}
