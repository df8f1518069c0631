// The day's movement screen "CampaignMove": the map without controller, the message panel in
// which the day loop writes its progress, the side panel and the clock. The day's questions are
// asked here (fight a battle or resolve it), and the reports of resolved battles and finished
// builds reach it through the campaign's report sink. In a linked game both players must give
// the same answer to a question of more than one button.
#pragma once
#include <cstdint>
#include <string>

#include "campaign/game/campaign_game.h"
#include "campaign/screens/campaign_status_screen.h"

class MapItem;
class MapView;

// An unanswered question takes its default after this long.
constexpr uint32_t QuestionTimeoutTicks = 60 * 80;
// The "view" button's answer: the map changes scale around the focus and the question stays.
constexpr int32_t AnswerView = -1;

enum MoveChild : int { MoveMapView = 0, MoveSidePanel, MoveMessagePanel, MoveClock, MoveChildCount };

class MovementScreen : public CampaignStatusScreen, public CampaignReportSink {
public:
    // The children, the campaign's pointers to them, then the "CampaignMove" sync point.
    MovementScreen();
    // The sync point, so both machines leave at the same message; the campaign's pointers go.
    ~MovementScreen() override;

    void draw() override;
    void onMessage(LinkMessage* message) override;
    void showReport(const char* text, const char* button) override;

    // The question with its buttons ('|' between labels), asked with the encounter's
    // participants, b and a highlighted and the map on the last of them: the button's number,
    // or the default when nobody answers for a minute. Linked players must agree.
    int32_t ask(const char* text, const char* buttons, int32_t defaultAnswer, MapItem* a, MapItem* b,
                Encounter* encounter);
    // A battle both players chose to fight: tells the other machine whether this one can fight
    // it (BattleReady) and waits for its word. True when both can; alone (one player, or the
    // other machine lost on the way), this machine's own word.
    bool bothCanFight(bool thisOneCan);
    // The text in the message panel over the side's backdrop, each line centred.
    void showMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    MapView* mapView() const;
    WidgetGroup* messagePanel() const;

    uint8_t peerAnswered = 0;
    uint8_t peerAnswer = 0;
    // The other machine's BattleReady until it is used: -1 none, 0 cannot, 1 can. Kept however
    // early it comes, as an answer is.
    int8_t peerCanFight = -1;
    // The buttons of the question waiting for the peer's answer; 0 when none is open.
    int questionButtons = 0;
    // What the screen asked and showed so far.
    uint32_t questionsAsked = 0;
    std::string lastMessage;
    std::string lastQuestion;

private:
    void takePeersBattleReady(const LinkMessage& message);
};
