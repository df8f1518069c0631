// The place panel over what the side panel showed before: its own ground covers all of it, and
// a place without works shows the works' tile, not the shipyard's picture.
#include <gtest/gtest.h>

#include "campaign/screens/modes/facility_panel.h"
#include "campaign/world/campaign_world.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"

namespace {

constexpr int PanelX = 518;
constexpr uint8_t Before = 7;  // what the side panel showed: its emblem, say

class PlacePanel : public screens_test::CampaignScreensTest {};

TEST_F(PlacePanel, ItsGroundCoversTheWholeSidePanel) {
    CampaignGame& game = newCampaign();
    Viewport(&screenImage(), Box(0, 0, 640, 480)).clear(Before);
    Viewport panel(&screenImage(), Box(PanelX, 0, 122, 312));
    for (int place : {world_test::Richmond, world_test::Cincinnati, world_test::FortMonroe}) {
        drawFacilityPanel(*game.world, game.world->places.at(size_t(place)), panel);
        for (int y = 0; y < 312; ++y)
            for (int x = 0; x < 122; ++x) ASSERT_NE(pixel(PanelX + x, y), Before) << place << " at " << x << "," << y;
    }
}

TEST_F(PlacePanel, WithoutWorksTheWorksRowShowsTheFirstLevelGreyed) {
    CampaignGame& game = newCampaign();
    Facility* place = game.world->places.at(size_t(world_test::Manassas));
    ASSERT_EQ(place->fortification(), 0);
    FacilityPanelState state;
    state.compute(*game.world, place);
    EXPECT_EQ(state.rows[0].sprite, gamesprite::Fortification);
    EXPECT_EQ(state.rows[0].status & FacilityPresent, 0);
}

} // namespace
