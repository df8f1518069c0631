// The end of the war: the picture "art\screens\endgame.lbm" with the date, a headline and a
// text by the winner and the kind of ending. It waits for a key or a mouse button while the
// link stays pumped, so both machines leave it together.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"
#include "framework/toolkit/dialog.h"
#include "shell/link/link_receiver.h"

class CampaignGame;

// The language texts of a kind of ending (0 narrow, 1 decisive, 2 early) and a winner (1, 2).
int16_t endOfWarHeadline(uint8_t kind, uint8_t winner);
int16_t endOfWarBody(uint8_t kind, uint8_t winner);

// Where they are lettered: the headline on the box's first line, centred, and the body wrapped
// in the box two headline heights below it (fonts 0 when the set lacks these).
inline const Box EndOfWarTextBox(12, 124, 616, 352);
constexpr int EndOfWarHeadlineFont = 3;
constexpr int EndOfWarBodyFont = 2;

class EndGameScreen : public Dialog, public LinkReceiver {
public:
    EndGameScreen(const CampaignGame& game, uint8_t winner, uint8_t kind);

    void draw() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void poll() override;

    const CampaignGame& game;
    uint8_t winner;
    uint8_t kind;
    uint32_t shownAt = 0;
};

// Shows the screen until the player presses a key or a button.
void showEndGame(CampaignGame& game, uint8_t winner, uint8_t kind);
