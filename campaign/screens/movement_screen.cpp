#include "campaign/screens/movement_screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/screens/map_view.h"
#include "campaign/screens/orders_screen.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/core/tick_timer.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "framework/toolkit/label.h"
#include "framework/toolkit/push_button.h"
#include "platform/machine.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "shell/screens/clock_widget.h"
#include "shell/screens/text_panel.h"

namespace {

const char* const MoveName = "CampaignMove";
const Box MessagePanelBox{1, 372, 638, 107};

void tileBackdrop(Viewport& v) {
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    if (!sprites || !v.image) return;
    const int tile = playerSide() == 2 ? gamesprite::ConfederateBackdrop : gamesprite::UnionBackdrop;
    Sprite* s = sprites->get(tile);
    v.tile(*s);
    s->release();
}

class SidePanelWidget : public Widget {
public:
    using Widget::Widget;
    void draw() override {
        Viewport v = screenViewport();
        drawSidePanelBackdrop(v);
    }
};

// Tiled with the backdrop while empty; while a question is up, plain with its children.
class MessagePanel : public WidgetGroup {
public:
    using WidgetGroup::WidgetGroup;
    void draw() override {
        Viewport v = screenViewport();
        if (children && children[0]) {
            v.clear(29);
            v.bevel(0, 0, w, h, 31, 80);
            WidgetGroup::draw();
        } else {
            tileBackdrop(v);
            v.bevel(0, 0, w, h, 31, 80);
        }
        invalidate();
    }
};

// '+' and '-' answer as the "view" button does.
class ViewKeys : public Widget {
public:
    explicit ViewKeys(Widget* owner) : Widget(owner, Box(0, 0, 0, 0), '+', '-') {}
    void handleEvent(InputEvent* event, Dialog* dialog) override {
        if (event->buttons) dialog->close(AnswerView);
    }
};

std::vector<std::string> splitLabels(const char* buttons) {
    std::vector<std::string> labels;
    std::string current;
    for (const char* p = buttons ? buttons : ""; ; ++p) {
        if (*p == '|' || *p == 0) {
            labels.push_back(current);
            current.clear();
            if (*p == 0) break;
        } else {
            current += *p;
        }
    }
    return labels;
}

int labelWidth(const Font* font, const std::string& label) {
    if (!font) return int(label.size()) * 8;
    int w = 0;
    for (unsigned char c : label) w += font->charWidth(c) + 1;
    return w;
}

void highlight(Encounter* encounter, MapItem* a, MapItem* b, bool on) {
    if (encounter)
        for (EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get())
            if (p->formation) p->formation->setSelected(on);
    if (b) b->setSelected(on);
    if (a) a->setSelected(on);
}

} // namespace

MovementScreen::MovementScreen() : CampaignStatusScreen(MoveName) {
    CampaignGame* game = currentCampaign;
    allocateChildren(MoveChildCount);
    const MapViewState state = game ? game->viewState : MapViewState();
    auto* view = new MapView(this, nullptr, state.mode, state.centre);
    children[MoveMapView] = view;
    children[MoveSidePanel] = new SidePanelWidget(this, Box(518, 0, 122, 372));
    children[MoveMessagePanel] = new MessagePanel(this, MessagePanelBox);
    auto* clock = new ClockWidget(this, Point(518, 265), game ? &game->date : nullptr, false);
    children[MoveClock] = clock;
    if (game) {
        game->mapView = view;
        game->clockWidget = clock;
        game->reportSink = this;
    }
    pump(true);
    // What the night's rules told while nobody listened.
    if (game) game->tellHeldReports();
}

MovementScreen::~MovementScreen() {
    try {
        pump(true);
    } catch (...) {
    }
    if (CampaignGame* game = currentCampaign) {
        if (game->mapView == mapView()) game->mapView = nullptr;
        game->clockWidget = nullptr;
        if (game->reportSink == this) game->reportSink = nullptr;
    }
}

MapView* MovementScreen::mapView() const { return children ? static_cast<MapView*>(children[MoveMapView]) : nullptr; }
WidgetGroup* MovementScreen::messagePanel() const {
    return children ? static_cast<WidgetGroup*>(children[MoveMessagePanel]) : nullptr;
}

void MovementScreen::draw() {
    showPicture("art\\screens\\playscrn.lbm");
    WidgetGroup::draw();
}

void MovementScreen::onMessage(LinkMessage* message) {
    if (message->type == BattleReady && message->fromPeer) return takePeersBattleReady(*message);
    uint8_t answer = 0;
    if (message->type != AnswerChoice || !message->fromPeer || !decodeAnswerChoice(*message, answer)) return;
    if (questionButtons <= 1) return refusePeerMessage(*message, "an answer to no question");
    if (answer >= questionButtons) {
        // No answer of this machine can ever equal it: the question would be asked for ever.
        if (gameOptions && gameOptions->link) gameOptions->link->endForPeerFault("an answer outside the question's buttons");
        return;
    }
    peerAnswered = 1;
    peerAnswer = answer;
}

void MovementScreen::takePeersBattleReady(const LinkMessage& message) {
    bool ready = false;
    // Either would leave the two machines apart: one waiting for a word that never comes, or
    // taking this one for the next battle.
    const char* fault = !decodeBattleReady(message, ready) ? "a battle's readiness that is neither yes nor no"
                        : peerCanFight >= 0                ? "a second word on a battle's readiness"
                                                           : nullptr;
    if (fault) {
        if (gameOptions && gameOptions->link) gameOptions->link->endForPeerFault(fault);
        return;
    }
    peerCanFight = ready ? 1 : 0;
}

bool MovementScreen::bothCanFight(bool thisOneCan) {
    Link* link = gameOptions ? gameOptions->link : nullptr;
    if (!link || link->isLocal()) return thisOneCan;
    link->sendToPeer(BattleReady, encodeBattleReady(thisOneCan), BattleReadySize);
    if (!waitForPeer(this, [this] { return peerCanFight >= 0; })) return thisOneCan;
    const bool thereToo = peerCanFight == 1;
    peerCanFight = -1;
    return thisOneCan && thereToo;
}

void MovementScreen::showReport(const char* text, const char* button) { ask(text, button, 0, nullptr, nullptr, nullptr); }

void MovementScreen::showMessage(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lastMessage = text;
    WidgetGroup* panel = messagePanel();
    if (!panel) return;
    Viewport v = panel->screenViewport();
    if (!v.image) return;
    tileBackdrop(v);
    v.bevel(0, 0, v.w, v.h, 31, 80);
    TextStyle style(&v, 7);
    style.colour = 240;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.drawText(text);
    panel->invalidate();
}

int32_t MovementScreen::ask(const char* text, const char* buttons, int32_t defaultAnswer, MapItem* a, MapItem* b,
                            Encounter* encounter) {
    ++questionsAsked;
    lastQuestion = text ? text : "";
    highlight(encounter, a, b, true);
    const MapItem* focus = a ? a : b;
    MapItem point;
    if (!focus && encounter) {
        point.position = encounter->point;
        focus = &point;
    }
    const int fontNumber = fontSet && fontSet->count >= 3 ? 2 : 0;
    const Font* font = getFont(fontNumber);
    std::vector<std::string> labels = splitLabels(buttons);
    const int n = int(labels.size());
    if (focus) labels.push_back(getString(texts::ViewButton));
    int widest = 0;
    for (const std::string& l : labels) widest = std::max(widest, labelWidth(font, l));
    const int fontHeight = font ? font->height : 8;
    WidgetGroup* panel = messagePanel();
    const int buttonW = widest + 8, buttonH = fontHeight + 4;
    const int columnX = panel->w - buttonW - 2;
    panel->allocateChildren(int(labels.size()) + 2);
    panel->children[0] = new TextLabel(panel, Box(2, 2, int16_t(columnX - 4), int16_t(panel->h - 4)), text, fontNumber,
                                       29, 29, 29, 240);
    std::vector<char*> owned;
    for (int i = 0; i < int(labels.size()); ++i) {
        const bool view = i >= n;
        uint16_t hotkey = i == 0 ? keys::Enter : i == 1 ? keys::Esc : uint16_t(labels[i].empty() ? 0 : labels[i][0]);
        auto* copy = new char[labels[i].size() + 1];
        std::memcpy(copy, labels[i].c_str(), labels[i].size() + 1);
        panel->children[1 + i] = new PushButton(panel, Box(int16_t(columnX), int16_t(2 + i * buttonH), int16_t(buttonW),
                                                           int16_t(buttonH)),
                                                fontNumber, view ? AnswerView : i, copy, hotkey, true);
    }
    panel->children[1 + labels.size()] = new ViewKeys(panel);
    panel->markForRedraw();
    MapView* view = mapView();
    if (focus && view && view->mode != MapDetailView) {
        view->setMode(MapDetailView, focus->position);
        view->markForRedraw();
    }
    // An answer left over from an earlier question never counts for this one. The peer can
    // answer this one only once it has passed the sync point below, so nothing of it is lost
    // here; from now on its answer is kept until it is used, however early it comes.
    peerAnswered = 0;
    const int outerButtons = questionButtons;
    questionButtons = n;
    if (n > 1) pump(true);
    int32_t answer = defaultAnswer;
    for (;;) {
        dialogFlags &= uint8_t(~Closing);
        uint32_t start = tickTimer ? uint32_t(tickTimer->tick) : 0;
        bool answered = false;
        while (!closing()) {
            step();
            if (tickTimer && uint32_t(tickTimer->tick) - start >= QuestionTimeoutTicks) break;
            // Headless, a question nobody answers waits out its minute without its idle passes.
            if (tickTimer && !closing() && waitsOnNothing())
                platform::restUntil(
                    [](void* from) {
                        return uint32_t(tickTimer->tick) - *static_cast<const uint32_t*>(from) >= QuestionTimeoutTicks;
                    },
                    &start);
        }
        answered = closing();
        answer = answered ? result : defaultAnswer;
        dialogFlags &= uint8_t(~Closing);
        if (answer == AnswerView) {
            if (view) view->toggleMode(focus);
            continue;
        }
        Link* link = gameOptions ? gameOptions->link : nullptr;
        if (!link || link->isLocal() || n <= 1) break;
        link->sendToPeer(AnswerChoice, encodeAnswerChoice(uint8_t(answer)), AnswerChoiceSize);
        if (!waitForPeer(this, [this] { return peerAnswered != 0; })) break;
        peerAnswered = 0;
        if (peerAnswer == uint8_t(answer)) break;
        runMessageBox(this, getString(texts::AnswersDiffer), getString(texts::AnswersDifferButton));
    }
    questionButtons = outerButtons;
    panel->deleteChildren();
    panel->markForRedraw();
    if (n > 1) pump(true);
    highlight(encounter, a, b, false);
    if (view) view->requestRedraw();
    return answer;
}
