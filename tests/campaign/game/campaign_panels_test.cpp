// The campaign's status bar and side panel on a started screen.
#include <gtest/gtest.h>

#include "campaign/game/campaign_game.h"
#include "shell/screens/text_panel.h"
#include "tests/shell/panels_fixture.h"

using namespace panels_test;

namespace {

class CampaignPanelsTest : public PanelsTest {};

TEST_F(CampaignPanelsTest, TheStatusBarAndSidePanelLieOnTheScreenAndTheBackdropIsTheOwnSides) {
    options_->ownSide = 2;
    CampaignGame game;
    ASSERT_NE(game.statusBar, nullptr);
    ASSERT_NE(game.sidePanel, nullptr);
    EXPECT_EQ(game.statusBar->viewport.image, &screenImage());
    EXPECT_EQ(Box(game.statusBar->viewport.x, game.statusBar->viewport.y, game.statusBar->viewport.w, game.statusBar->viewport.h), Box(0, 0, 518, 22));
    EXPECT_EQ(game.sidePanel->image, &screenImage());
    EXPECT_EQ(Box(game.sidePanel->x, game.sidePanel->y, game.sidePanel->w, game.sidePanel->h), Box(518, 0, 122, 312));

    // Clears the whole 640x480 screen to 3 first, so pixels just outside the panel at x 517 and y
    // 312 show that drawing stayed inside the 518..639 by 0..311 box, since 518 + 122 = 640.
    Viewport(&screenImage(), Box(0, 0, 640, 480)).clear(3);
    game.drawSidePanel();
    // The top-left and bottom-right corners of the panel tell that the drawing covers its whole
    // box.
    EXPECT_EQ(pixel(518, 0), TileCsaInk);
    EXPECT_EQ(pixel(639, 311), TileCsaInk + 1);
    EXPECT_EQ(pixel(517, 0), 3);
    EXPECT_EQ(pixel(518, 312), 3);
}

} // namespace
