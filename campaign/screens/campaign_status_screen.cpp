/*
 * Draws either a text or the victory gauge on the current campaign's status bar and keeps the
 * gauge last drawn. This lets callers ask whether the gauge has moved or whether nothing is
 * pending.
 */
#include "campaign/screens/campaign_status_screen.h"

#include "campaign/game/campaign_game.h"
#include "framework/core/idle_task.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "platform/devices/keyboard.h"
#include "shell/options/game_options.h"
#include "shell/screens/gauges.h"
#include "shell/screens/text_panel.h"

CampaignStatusScreen::Gauge CampaignStatusScreen::gaugeNow() {
    const CampaignGame* game = currentCampaign;
    // With no campaign, a default gauge is returned.
    if (!game) return {};
    return {game->points.usa, game->points.csa, game->usaLowerBound, game->usaUpperBound, game->balance};
}

void CampaignStatusScreen::show(const char* text) {
    CampaignGame* game = currentCampaign;
    if (!game || !game->statusBar) return;
    TextPanel& bar = *game->statusBar;
    // A non-empty text replaces the gauge and leaves gaugeShown_ as it was.
    if (text && *text) {
        bar.show(text);
        return;
    }
    bar.show(nullptr);
    gaugeShown_ = gaugeNow();
    drawVictoryGauge(bar.viewport, gaugeShown_.usa, gaugeShown_.csa, gaugeShown_.lower, gaugeShown_.upper,
                     gaugeShown_.balance);
}

bool CampaignStatusScreen::emptyLineMoved() const { return !(gaugeNow() == gaugeShown_); }

bool CampaignStatusScreen::waitsOnNothing() const {
    if (!drawnAndShown() || !idleTaskList.allWaiting()) return false;
    if (platform::keyWaiting() || (graphicsSystem.mouse && !graphicsSystem.mouse->queue.isEmpty())) return false;
    // Without options or a link, nothing is waited on from the link.
    return !gameOptions || !gameOptions->link || gameOptions->link->quiet();
}
