// Formation markers on the strategic map, drawn headless into an image through the map view
// and read back pixel by pixel; each picture is also left as a PNG screenshot in the test
// temp directory. Marker sprites are 5 x 5 squares of colour 150 + (sprite - 163) with the hot
// spot in the middle; the transit icons of "art\system" are 8 x 8 squares of 100 + sprite.
#include "campaign/screens/formation_markers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/screens/map_view.h"
#include "campaign/world/campaign_world.h"
#include "framework/core/error.h"
#include "framework/graphics/viewport.h"
#include "framework/media/sprite_library.h"
#include "platform/headless/png_writer.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/toolkit_fixture.h"

using namespace world_test;

namespace {

constexpr int W = 200, H = 160;
constexpr uint8_t Way = 20, Target = 23, Route = 255;
constexpr uint8_t MarkerColour = 150;  // of sprite 163
constexpr uint8_t RailIcon = 100 + systemsprite::InRailTransit;

uint8_t markerColour(int32_t sprite) { return uint8_t(MarkerColour + sprite - ArmyMarkerBase); }

class FormationMarkers : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<kit::SpriteSource> game;
        for (int n = 0; n < ArmyMarkerBase + 16; ++n) {
            kit::SpriteSource s = toolkit_test::plainSprite(1, 1, 0, 0);
            if (n >= ArmyMarkerBase) {
                s = toolkit_test::plainSprite(5, 5, markerColour(n), 0);
                s.hotSpotX = s.hotSpotY = 2;
            }
            game.push_back(s);
        }
        ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", game));
        options.options.gameSprites = new SpriteLibrary("art\\game");
        options.options.ownSide = 1;
        own = army_test::addSide(world.sides, 1);
        enemy = army_test::addSide(world.sides, 2);
        army = army_test::addChild(own, at(100, 20));
        corps = army_test::addChild(army, at(100, 20));
        division = army_test::addChild(corps, at(100, 20));
        brigade = army_test::addChild(division, at(100, 20));
    }

    // The formation at the pixel, selected and independent, going to the point by road.
    Formation* heading(Formation* f, int x, int y, MapPoint to) {
        f->position = at(x, y);
        f->setSelected(true);
        f->setIndependent(true);
        f->destinationOrder.set(OrderHold, TransportRoad, to);
        return f;
    }
    // Draws the formations through the map view's layers and leaves the picture as a PNG.
    void draw(std::initializer_list<Formation*> formations, uint8_t mode = MapDetailView) {
        image = std::make_unique<OwnedViewport>(Point(W, H));
        image->clear(0);
        MapView view(mode, {}, Point(W, H));
        view.world = &world;
        for (Formation* f : formations) view.addItem(f);
        view.drawItems(*image);
        // Ways yellow, targets red, routes white, the rest grey by colour number.
        std::vector<uint8_t> rgb;
        for (int i = 0; i < W * H; ++i) {
            const uint8_t c = image->image->pixels[i];
            const uint8_t r = c == Way || c == Target ? 255 : c, g = c == Way ? 255 : c == Target ? 0 : c;
            rgb.insert(rgb.end(), {r, g, c == Way || c == Target ? uint8_t(0) : c});
        }
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        platform::writePng(::testing::TempDir() + "formation_markers_" + name + ".png", W, H, rgb.data());
    }
    uint8_t px(int x, int y) const { return image->image->pixels[y * W + x]; }
    bool blankExceptMarker(Point p) const {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (px(x, y) && (std::abs(x - p.x) > 2 || std::abs(y - p.y) > 2)) return false;
        return true;
    }
    Facility* place(const char* name, int x, int y, uint8_t owner) { return addPlace(world, name, owner, at(x, y)); }
    // Rail links in both directions, each place's run in the order given.
    void railLinks(const std::vector<std::vector<uint16_t>>& targets) {
        for (size_t i = 0; i < targets.size(); ++i) {
            Facility* p = world.places.at(int32_t(i));
            p->firstRailLink = uint16_t(world.railLinks.size());
            p->railLinkCount = uint8_t(targets[i].size());
            world.railLinks.insert(world.railLinks.end(), targets[i].begin(), targets[i].end());
        }
    }

    WorldOptions options;
    CampaignWorld world;

public:  // for the cases' set-ups
    SideRoot* own = nullptr;
    SideRoot* enemy = nullptr;
    Formation* army = nullptr;
    Formation* corps = nullptr;
    Formation* division = nullptr;
    Formation* brigade = nullptr;

protected:
    std::unique_ptr<OwnedViewport> image;
};

TEST_F(FormationMarkers, LayersByLevelViewAndPass) {
    struct Case {
        const char* what;
        std::function<Formation*(FormationMarkers&)> formation;
        uint8_t mode, pass;
        bool spotted, selected;
        int8_t layer;
    } cases[] = {
        {"army", [](FormationMarkers& t) { return t.army; }, MapWholeView, 0, true, false, 3},
        {"army selected", [](FormationMarkers& t) { return t.army; }, MapDetailView, 0, true, true, 1},
        {"army unspotted", [](FormationMarkers& t) { return t.army; }, MapDetailView, 0, false, true, 0},
        {"army background", [](FormationMarkers& t) { return t.army; }, MapDetailView, 1, true, false, 0},
        {"corps", [](FormationMarkers& t) { return t.corps; }, MapWholeView, 0, true, false, 4},
        {"division in detail", [](FormationMarkers& t) { return t.division; }, MapDetailView, 0, true, false, 5},
        {"division selected", [](FormationMarkers& t) { return t.division; }, MapDetailView, 0, true, true, 1},
        {"division on the whole map", [](FormationMarkers& t) { return t.division; }, MapWholeView, 0, true, true, 0},
        {"brigade in detail", [](FormationMarkers& t) { return t.brigade; }, MapDetailView, 0, true, false, 6},
        {"brigade on the whole map", [](FormationMarkers& t) { return t.brigade; }, MapWholeView, 0, true, false, 0},
        {"brigade background", [](FormationMarkers& t) { return t.brigade; }, MapDetailView, 1, true, false, 0},
        {"regiment", [](FormationMarkers& t) { return army_test::addRegiment(t.brigade, "1st", 500); },
         MapDetailView, 0, true, true, 0},
        {"side root", [](FormationMarkers& t) { return t.own; }, MapDetailView, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        Formation* f = c.formation(*this);
        f->flags2 = c.spotted ? uint8_t(f->flags2 | FormationSpotted) : uint8_t(f->flags2 & ~FormationSpotted);
        f->setSelected(c.selected);
        MapView view(c.mode, {}, Point(W, H));
        view.staticPass = c.pass;
        EXPECT_EQ(f->mapLayer(&view), c.layer) << c.what;
    }
}

TEST_F(FormationMarkers, ArmiesAndCorpsOnBothViewsDivisionsAndBrigadesInDetailOnly) {
    for (Formation* f : {army, corps, division, brigade}) f->position = at(20 + 40 * f->level, 60);
    for (uint8_t mode : {MapWholeView, MapDetailView}) {
        MapView whole(MapWholeView, {}, Point(W, H));
        image = std::make_unique<OwnedViewport>(Point(W, H));
        image->clear(0);
        MapView view(mode, {}, Point(W, H));
        for (Formation* f : {army, corps, division, brigade}) f->draw(&view, *image, Point(20 + 40 * f->level, 60));
        EXPECT_EQ(px(60, 60), markerColour(ArmyMarkerBase));
        EXPECT_EQ(px(100, 60), markerColour(CorpsMarkerBase));
        EXPECT_EQ(px(140, 60), mode == MapDetailView ? markerColour(DivisionMarkerBase) : 0);
        EXPECT_EQ(px(180, 60), mode == MapDetailView ? markerColour(BrigadeMarkerBase) : 0);
    }
}

TEST_F(FormationMarkers, AWayByRoadEndsInACrossUnlessItIsNear) {
    // The octagonal screen distance decides: (6, 4) is 8 pixels, (7, 4) is 9.
    struct Case {
        int dx, dy;
        bool way;
    } cases[] = {{40, 0, true}, {6, 4, false}, {7, 4, true}, {0, -8, false}, {0, 9, true}};
    for (const Case& c : cases) {
        const Point p(60, 60), t(p.x + c.dx, p.y + c.dy);
        draw({heading(brigade, p.x, p.y, at(t.x, t.y))});
        EXPECT_EQ(px(p.x, p.y), markerColour(BrigadeMarkerBase + 1)) << c.dx << "," << c.dy;
        if (!c.way) {
            EXPECT_TRUE(blankExceptMarker(p)) << c.dx << "," << c.dy;
            continue;
        }
        // The cross's far arms stay; the way line is drawn over it up to the target.
        EXPECT_EQ(px(t.x + (c.dx ? 4 : 0), t.y + (c.dx ? 0 : c.dy > 0 ? 4 : -4)), Target) << c.dx << "," << c.dy;
        EXPECT_EQ(px(t.x - (c.dx ? 0 : 4), t.y - (c.dx ? 4 : 0)), Target) << c.dx << "," << c.dy;
        EXPECT_EQ(px(t.x, t.y), Way) << c.dx << "," << c.dy;
        EXPECT_EQ(px((p.x + t.x) / 2, (p.y + t.y) / 2), Way) << c.dx << "," << c.dy;
    }
}

TEST_F(FormationMarkers, OnlyTheSelectedIndependentFormationsOfThePlayersSideShowTheirWay) {
    Formation* theirs = army_test::addChild(army_test::addChild(army_test::addChild(army_test::addChild(enemy))));
    draw({heading(theirs, 60, 60, at(120, 60))});
    EXPECT_EQ(px(60, 60), markerColour(BrigadeMarkerBase + 3));
    EXPECT_TRUE(blankExceptMarker(Point(60, 60)));

    heading(brigade, 60, 60, at(120, 60))->setIndependent(false);
    draw({brigade});
    EXPECT_TRUE(blankExceptMarker(Point(60, 60)));

    heading(brigade, 60, 60, at(120, 60))->setSelected(false);
    draw({brigade});
    EXPECT_EQ(px(60, 60), markerColour(BrigadeMarkerBase));
    EXPECT_TRUE(blankExceptMarker(Point(60, 60)));
}

TEST_F(FormationMarkers, AFormationAwayFromItsParentShowsTheWayBack) {
    heading(corps, 40, 60, at(40, 140));
    army->position = at(120, 60);
    corps->flags |= FormationSeparated;
    draw({corps});
    EXPECT_EQ(px(80, 60), Way);
    EXPECT_EQ(px(120, 56), Target);
    EXPECT_EQ(px(40, 100), 0);
}

TEST_F(FormationMarkers, ARailWayTakesTheOwnSidesTrackFirstThenAnyones) {
    // A (0) and B (1) are joined through the enemy's C (2), and the long way through D (3) and
    // E (4).
    place("A", 40, 80, 1);
    place("B", 160, 80, 1);
    place("C", 100, 80, 2);
    Facility* d = place("D", 60, 120, 1);
    place("E", 140, 120, 1);
    railLinks({{2, 3}, {2, 4}, {0, 1}, {0, 4}, {3, 1}});
    heading(division, 20, 40, at(180, 50));
    division->destinationOrder.set(OrderHold, TransportRail, at(180, 50));
    division->destinationOrder.originPlace = 0;
    division->destinationOrder.destinationPlace = 1;
    draw({division});
    EXPECT_EQ(px(30, 60), Way);       // from the formation to its station
    EXPECT_EQ(px(180, 46), Target);   // the cross at the target
    EXPECT_EQ(px(170, 65), Target);   // and the line from it to the last station
    EXPECT_EQ(px(50, 100), Route);    // A to D
    EXPECT_EQ(px(100, 120), Route);   // D to E
    EXPECT_EQ(px(150, 100), Route);   // E to B
    EXPECT_EQ(px(70, 80), 0);         // not through C

    // With D lost too only the way through the enemy is left.
    d->setOwner(2);
    draw({division});
    EXPECT_EQ(px(70, 80), Route);
    EXPECT_EQ(px(130, 80), Route);
    EXPECT_EQ(px(100, 120), 0);

    // Under way on the train: no line to the station, the train's icon on the marker.
    division->movementState = MovementInTransit;
    division->currentOrder.transport = TransportRail;
    draw({division});
    EXPECT_EQ(px(30, 60), 0);
    EXPECT_EQ(px(25, 45), RailIcon);
    EXPECT_EQ(px(70, 80), Route);

    // A destination place beyond the table is an error.
    division->destinationOrder.destinationPlace = 9;
    EXPECT_THROW(draw({division}), Error);
}

TEST_F(FormationMarkers, AWaterWayJoinsThePortsToTheirNodesAndFollowsTheRouteOverAnyonesWater) {
    Facility* a = place("A", 40, 60, 1);
    Facility* b = place("B", 160, 60, 1);
    const MapPoint nodes[] = {at(40, 100), at(100, 140), at(160, 100)};
    const uint8_t holders[] = {WaterHeldBySide1, WaterHeldBySide2, WaterHeldBySide1};
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_unique<WaterNode>();
        node->position = nodes[i];
        node->owner = holders[i];
        world.waterNetwork.nodes.push_back(std::move(node));
    }
    world.waterNetwork.links = {1, 0, 2, 1};
    const uint16_t firstLinks[] = {0, 1, 3};
    const uint8_t linkCounts[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        world.waterNetwork.nodeAt(i).firstLink = firstLinks[i];
        world.waterNetwork.nodeAt(i).linkCount = linkCounts[i];
    }
    a->waterNode = 0;
    b->waterNode = 2;
    heading(brigade, 20, 20, at(165, 55));
    brigade->destinationOrder.set(OrderHold, TransportWater, at(165, 55));
    brigade->destinationOrder.originPlace = 0;
    brigade->destinationOrder.destinationPlace = 1;
    draw({brigade});
    EXPECT_EQ(px(30, 40), Way);       // to the port of departure
    EXPECT_EQ(px(40, 80), Target);    // from its node to the port
    EXPECT_EQ(px(160, 80), Target);   // from the last node to the port of arrival
    EXPECT_EQ(px(70, 120), Route);
    EXPECT_EQ(px(130, 120), Route);
    EXPECT_EQ(px(100, 60), 0);
    EXPECT_EQ(px(165, 51), 0);        // the target is near the port: no cross

    brigade->movementState = MovementInTransit;
    draw({brigade});
    EXPECT_EQ(px(30, 40), 0);
    EXPECT_EQ(px(40, 80), 0);
    EXPECT_EQ(px(160, 80), Target);

    b->waterNode = NoPlaceId;
    EXPECT_THROW(draw({brigade}), Error);
}

} // namespace
