#include "campaign/screens/orders_screen.h"

#include <cstdio>

#include "campaign/army/order_messages.h"
#include "campaign/files/campaign_files.h"
#include "campaign/game/campaign_game.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/organisation/org_screen.h"
#include "campaign/world/map_orders.h"
#include "framework/core/error.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/mouse.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "platform/devices/keyboard.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "shell/program/shared_buttons.h"
#include "shell/screens/clock_widget.h"
#include "shell/screens/text_panel.h"

namespace {

const char* const OrdersName = "CampaignOrder";

// The orders both machines apply: given on the map and in the organisation screen.
bool isOrder(uint8_t type) {
    return type == UnitOrder || type == ShipOrder || type == CityBuild || (type >= MoveUnit && type <= RecallAll);
}

class SidePanelGroup : public LayeredGroup {
public:
    using LayeredGroup::LayeredGroup;
    void draw() override {
        Viewport v = screenViewport();
        drawSidePanelBackdrop(v);
        LayeredGroup::draw();
    }
};

// Opens the organisation screen on the player's side; the map is shown again after it, in
// unit-orders mode on the formation it answers (with its order panel when orders were asked).
class OrganisationButton : public SpriteButton {
public:
    OrganisationButton(Widget* owner, MapController* controller, Box rect)
        : SpriteButton(owner, gamesprite::Organisation, rect), controller_(controller) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons) {
            uint8_t ordersWanted = 0;
            if (Formation* chosen = openOrganisationScreen(dialog, nullptr, &ordersWanted))
                controller_->orderUnit(chosen, ordersWanted != 0);
            return;
        }
        if (event->inside) dialog->setStatusText(getString(texts::OrganisationHint));
    }

private:
    MapController* controller_;
};

// Switches the controller between city and unit-orders mode; the picture shows the mode.
class ModeButton : public SpriteButton {
public:
    ModeButton(Widget* owner, MapController* controller, Box rect)
        : SpriteButton(owner, controller->modeButtonSprite(), rect, ' '), controller_(controller) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons) {
            controller_->toggleMode();
            sprite = uint8_t(controller_->modeButtonSprite());
            markForRedraw();
        }
        if (event->inside) dialog->setStatusText(getString(texts::ModeHint));
    }
    // The mode may change without a click (the organisation screen's answer).
    void draw() override {
        sprite = uint8_t(controller_->modeButtonSprite());
        SpriteButton::draw();
    }

private:
    MapController* controller_;
};

class ZoomButton : public SpriteButton {
public:
    ZoomButton(Widget* owner, OrdersScreen* screen, Box rect)
        : SpriteButton(owner, gamesprite::Zoom, rect, '+', '-'), screen_(screen) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        MapView* view = screen_->mapView();
        if (!view) return;
        const bool whole = view->mode == MapWholeView;
        const bool key = (event->key == '+' && whole) || (event->key == '-' && !whole);
        if (key) event->key = 0;
        if (key || (event->buttons & 3)) {
            if (!whole) {
                view->setMode(MapWholeView, view->centre);
                view->markForRedraw();
            } else {
                screen_->controller.togglePick();
            }
        }
        if (event->inside) dialog->setStatusText(getString(whole ? texts::ZoomInHint : texts::WholeMapHint));
    }

private:
    OrdersScreen* screen_;
};

// An arrow key scrolls the map by one step.
class ScrollKey : public Widget {
public:
    ScrollKey(Widget* owner, OrdersScreen* screen, uint16_t key, int dx, int dy)
        : Widget(owner, Box(0, 0, 0, 0), key), screen_(screen), dx_(dx), dy_(dy) {}
    void handleEvent(InputEvent* event, Dialog*) override {
        if (!event->buttons) return;
        if (MapView* view = screen_->mapView()) view->scrollBy(dx_, dy_);
    }

private:
    OrdersScreen* screen_;
    int dx_, dy_;
};

// The campaign's clock: a click ends the night's orders (on both machines).
class NightClock : public ClockWidget {
public:
    using ClockWidget::ClockWidget;
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons && gameOptions && gameOptions->link)
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(OrdersNightOver), ScreenResultSize);
        if (event->inside) dialog->setStatusText(getString(texts::EndNightHint));
    }
};

class SaveGameButton : public SaveButton {
public:
    using SaveButton::SaveButton;
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        SaveButton::handleEvent(event, dialog);
        if (event->inside) dialog->setStatusText(getString(texts::SaveGame));
    }
};

} // namespace

OrdersScreen::OrdersScreen() : CampaignStatusScreen(OrdersName), controller(this) {
    CampaignGame* game = currentCampaign;
    allocateChildren(OrdersChildCount);
    auto* panel = new SidePanelGroup(this, Box(518, 0, 122, 424));
    children[OrdersSidePanel] = panel;
    panel->allocateChildren(2);
    panel->children[0] = new OrganisationButton(panel, &controller, Box(0, 318, 122, 53));
    panel->children[1] = new ModeButton(panel, &controller, Box(0, 371, 122, 53));
    if (game && game->viewState.unitOrdersMode) {
        controller.setMode(true);
        static_cast<SpriteButton*>(panel->children[1])->sprite = uint8_t(controller.modeButtonSprite());
    }
    const MapViewState state = game ? game->viewState : MapViewState();
    auto* view = new MapView(this, &controller, state.mode, state.centre);
    children[OrdersMapView] = view;
    children[OrdersZoom] = new ZoomButton(this, this, Box(518, 426, 122, 53));
    children[OrdersKeyLeft] = new ScrollKey(this, this, keys::Left, -1, 0);
    children[OrdersKeyRight] = new ScrollKey(this, this, keys::Right, 1, 0);
    children[OrdersKeyUp] = new ScrollKey(this, this, keys::Up, 0, -1);
    children[OrdersKeyDown] = new ScrollKey(this, this, keys::Down, 0, 1);
    children[OrdersExit] = new ExitButton(this, Point(0, 372));
    auto* clock = new NightClock(this, Point(129, 372), game ? &game->date : nullptr, false);
    children[OrdersClock] = clock;
    children[OrdersOptions] = new OptionsButton(this, gamesprite::Options, Box(258, 372, 129, 107));
    children[OrdersSave] = new SaveGameButton(this, gamesprite::SaveGame, Box(387, 372, 129, 107));
    children[OrdersEscape] = new EscapeKey(this);
    if (game) {
        game->sidePanelGroup = panel;
        game->mapView = view;
        game->clockWidget = clock;
        nextClockMessage = game->clock;
    }
    pump(true);
}

OrdersScreen::~OrdersScreen() {
    try {
        pump(true);
    } catch (...) {
    }
    if (CampaignGame* game = currentCampaign) {
        if (MapView* view = mapView()) {
            game->viewState.mode = view->mode;
            game->viewState.centre = view->centre;
        }
        game->viewState.unitOrdersMode = controller.unitMode() ? 0xFF : 0;
        if (game->sidePanelGroup) game->sidePanelGroup->popAllChildren();
        game->sidePanelGroup = nullptr;
        game->mapView = nullptr;
        game->clockWidget = nullptr;
    }
}

MapView* OrdersScreen::mapView() const {
    return children ? static_cast<MapView*>(children[OrdersMapView]) : nullptr;
}

void OrdersScreen::draw() {
    showPicture("art\\screens\\playscrn.lbm");
    WidgetGroup::draw();
    backgroundColour = screenPixel(Point(10, 1));
    setStatusText("");
}

void OrdersScreen::saveGameAs(const char* name) {
    if (!currentCampaign) return;
    // What the night's rules told while nobody listened (a general who retired) is no part of
    // the file: told now, it is not lost to a load.
    for (const auto& [text, button] : currentCampaign->takeHeldReports())
        runMessageBox(this, text.c_str(), button.c_str());
    try {
        saveCampaign(name, *currentCampaign);
        if (campaignScreenHooks.campaignSaved) campaignScreenHooks.campaignSaved(*currentCampaign);
    } catch (const Error& e) {
        // A save that fails costs nothing but itself: the old file is whole, and play goes on.
        lastSaveFailure = saveFailureText(name, e.message());
        runMessageBox(this, lastSaveFailure.c_str(), getString(texts::Ok));
    }
}


void OrdersScreen::poll() {
    CampaignGame* game = currentCampaign;
    if (game && !pause) {
        if (game->clock.isAfter(nextClockMessage)) {
            nextClockMessage = game->clock;
            nextClockMessage.add(ClockMessageInterval);
            if (gameOptions && gameOptions->link)
                gameOptions->link->sendMessage(CampaignClock, encodeCampaignClock(game->clock.day, game->clock.timeOfDay),
                                               CampaignClockSize);
        }
        game->advanceClockByTicks();
        if (!(game->flags & CampaignNight)) close(OrdersNightOver);
    }
    pump(false);
}

bool OrdersScreen::atRest() const {
    const CampaignGame* game = currentCampaign;
    if (!game || game->firstAdvance || pause) return false;
    return (!controller.mode || controller.mode->atRest()) && waitsOnNothing();
}

bool OrdersScreen::restTick() {
    CampaignGame* game = currentCampaign;
    if (!game || !tickTimer || !idleTaskList.allWaiting()) return true;
    if (uint32_t(tickTimer->tick) == game->lastTick) return false;
    game->advanceClockByTicks();
    return !(game->flags & CampaignNight) || game->clock.isAfter(nextClockMessage);
}

bool followPeerClock(CampaignGame& game, const LinkMessage& message) {
    CampaignClockPayload c;
    if (!decodeCampaignClock(message, c)) return false;
    const GameTime t(c.day, c.timeOfDay);
    // The night being played ends at the next 07:00: a peer's clock is followed up to there
    // and never further, so no peer can move the war on by a day or to its end.
    GameTime end(game.clock.day, MorningTime);
    if (game.clock.timeOfDay > MorningTime) end.day = uint16_t(end.day + 1);
    if (!t.isAfter(game.clock) || t.isAfter(end) || t.timeOfDay >= CentisecondsPerDay) return false;
    game.clock.day = t.day;
    game.clock.timeOfDay = t.timeOfDay;
    game.refreshDate();
    if (game.clockWidget) game.clockWidget->markForRedraw();
    return true;
}

bool applyOrdersMessage(CampaignGame& game, const LinkMessage& message) {
    switch (message.type) {
    case CampaignClock:
        followPeerClock(game, message);
        return false;
    case UnitOrder: return game.world && applyUnitOrderMessage(*game.world, message);
    case ShipOrder: return game.world && applyShipOrderMessage(*game.world, message, &game.clock);
    case CityBuild: return game.world && applyCityBuildMessage(*game.world, message);
    default: return applyReorganisationMessage(message, false);
    }
}

void OrdersScreen::onMessage(LinkMessage* message) {
    CampaignGame* game = currentCampaign;
    switch (message->type) {
    case ScreenResult: {
        ScreenResultPayload r;
        if (!decodeScreenResult(*message, r) || r.hasMode) return;
        // Only the night's end and leaving close the screen; anything else came from no orders
        // screen like ours: its asker is told no.
        if (r.code != OrdersNightOver && r.code != OrdersLeave)
            return refusePeerRequest(*message, "a result the orders screen does not have");
        // Each machine's night ends at 07:00 on its own clock: the other's request may come after.
        if (answerWhileClosing(*message, r.code == result)) return;
        int16_t question = texts::PeerStartQuestion, buttons = texts::PeerQuestionButtons;
        if (r.code == OrdersLeave) {
            question = texts::PeerLeavesCampaign;
            buttons = texts::ExitButtons;
        } else if (r.code == OrdersNightOver) {
            question = texts::PeerOrdersDone;
            buttons = texts::BeginWaitButtons;
        }
        if (agreeWithPeer(*message, getString(question), getString(buttons), [&] {
                runMessageBox(this, getString(r.code == OrdersNightOver ? texts::PeerNotReady : texts::PeerRefused),
                              getString(texts::Ok));
            }))
            close(r.code);
        break;
    }
    default:
        if (!game) break;
        if (applyOrdersMessage(*game, *message))
            game->redrawMapView();
        else if (isOrder(message->type))
            refuseSharedMessage(*message, "an order that this game refuses");
        break;
    }
}
