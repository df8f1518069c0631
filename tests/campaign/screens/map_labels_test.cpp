// The lettering of the built theatre laid out with the game's own fonts at the places' positions
// and the states' label points: on the whole map no name the map letters overlaps another label or a
// city's square, and at both scales no state's label covers a place or its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game/campaign_game.h"
#include "campaign/screens/map_labels.h"
#include "framework/graphics/font.h"
#include "tests/campaign/theatre/theatre_data.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"

namespace {

using namespace map_labels;

class TheatreLettering : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        namespace fs = std::filesystem;
        if (!theatre_data::copyTheatre()) GTEST_SKIP() << "the data tree has not been built";
        for (const auto& entry : fs::directory_iterator(fs::path(MRK_DATA_DIR) / "art"))
            if (entry.path().extension() == ".FNT") fs::copy_file(entry.path(), fs::path("art") / entry.path().filename());
        resetLanguageForTest();
        options_.options.seedGenerators(1861);
        fontSet = new FontSet();
        game_ = std::make_unique<CampaignGame>();
        game_->createNewWorld();
    }
    void TearDown() override {
        game_.reset();
        makeCurrentCampaign(nullptr);
        delete fontSet;
        fontSet = nullptr;
        DataDirTest::TearDown();
    }
    // Where the map view puts a position with its origin at the map's corner.
    static Point screenOf(const MapPoint& p, bool detail) {
        const int shrink = detail ? 1 : 5;
        return Point(p.x / MapUnit / shrink, p.y / MapUnit / shrink);
    }
    std::vector<Placed> places(bool citiesOnly, bool detail) const {
        std::vector<Placed> out;
        for (const auto& place : game_->world->places)
            if (place && place->hasName() && (!citiesOnly || place->isCity()))
                out.push_back({place.get(), screenOf(place->position, detail)});
        return out;
    }
    // The states the map letters, where it letters them at that scale.
    std::vector<PlacedState> states(bool detail) const {
        std::vector<PlacedState> out;
        for (const auto& state : game_->world->states) {
            const MapPoint& p = state ? state->labelAt(!detail) : MapPoint{-1, -1};
            if (p.x >= 0 && p.y >= 0 && p.x < MapWidth && p.y < MapHeight) out.push_back({state.get(), screenOf(p, detail)});
        }
        return out;
    }

    world_test::WorldOptions options_;
    std::unique_ptr<CampaignGame> game_;
};

TEST_F(TheatreLettering, TheWholeMapLettersNoNameOverAnotherOrOverACity) {
    const std::vector<Placed> cities = places(true, false);
    const std::vector<PlacedState> labels = states(false);
    const auto unnamed = unnamedOnWholeMap(cities, labels);
    // Every pixel a lettered name inks, with the name it belongs to.
    std::map<std::pair<int, int>, const Facility*> inked;
    int named = 0;
    for (const Placed& c : cities) {
        if (unnamed.count(c.place)) continue;
        ++named;
        const Ink ink = nameInk(*c.place, c.screen, false);
        ASSERT_FALSE(ink.pixels.empty()) << c.place->placeName;
        for (Point p : ink.pixels) {
            const Box pixel(p.x, p.y, 1, 1);
            for (const PlacedState& s : labels)
                EXPECT_FALSE(overlap(pixel, stateLabelBox(*s.state, s.screen, false))) << c.place->placeName << " over " << s.state->name;
            for (const Placed& d : cities)
                if (d.place != c.place) {
                    EXPECT_FALSE(overlap(pixel, markBox(*d.place, d.screen, false))) << c.place->placeName << " over " << d.place->placeName;
                }
            inked[{p.x, p.y}] = c.place;
        }
    }
    // No two names touch, not even corner to corner.
    for (const auto& [at, place] : inked)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                auto other = inked.find({at.first + dx, at.second + dy});
                if (other != inked.end()) {
                    EXPECT_EQ(other->second, place) << place->placeName << " touches " << other->second->placeName;
                }
            }
    // A third of the cities at least keep their names, the most valuable first. A long name
    // runs over the squares of the towns east of its city (Washington's over Annapolis's), and
    // those names are the ones left out.
    EXPECT_GE(named * 3, int(cities.size())) << named << " of " << cities.size();
    for (const Placed& c : cities)
        if (c.place->placeName == "Richmond" || c.place->placeName == "New Orleans") {
            EXPECT_FALSE(unnamed.count(c.place)) << c.place->placeName;
        }
    std::printf("the whole map names %d of its %zu cities\n", named, cities.size());
}

TEST_F(TheatreLettering, NoStateLabelCoversAPlaceOrItsNameAtEitherScale) {
    for (bool detail : {false, true}) {
        const std::vector<Placed> all = places(!detail, detail);
        const std::vector<PlacedState> labels = states(detail);
        for (const PlacedState& s : labels) {
            const Box label = stateLabelBox(*s.state, s.screen, detail);
            ASSERT_GT(label.w, 0) << s.state->name;
            for (const PlacedState& t : labels)
                if (t.state != s.state) {
                    EXPECT_FALSE(overlap(label, stateLabelBox(*t.state, t.screen, detail)))
                        << s.state->name << " over " << t.state->name << (detail ? " at full size" : " on the whole map");
                }
            for (const Placed& p : all) {
                EXPECT_FALSE(overlap(label, markBox(*p.place, p.screen, detail)))
                    << s.state->name << " covers " << p.place->placeName << (detail ? " at full size" : " on the whole map");
                if (detail) {
                    EXPECT_FALSE(overlap(label, nameBox(*p.place, p.screen, detail)))
                        << s.state->name << " covers the name of " << p.place->placeName;
                }
            }
        }
    }
}

// Places a few pixels apart cannot be named apart at full size; how many names overlap there
// is counted, not required (the states' labels are held to none above).
TEST_F(TheatreLettering, CountsTheNamesThatOverlapAtFullSize) {
    const std::vector<Placed> all = places(false, true);
    int overlaps = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Box a = nameBox(*all[i].place, all[i].screen, true);
        for (size_t j = 0; j < all.size(); ++j) {
            if (j == i) continue;
            if ((j > i && overlap(a, nameBox(*all[j].place, all[j].screen, true))) ||
                overlap(a, markBox(*all[j].place, all[j].screen, true)))
                ++overlaps;
        }
    }
    int covered = 0;
    for (const PlacedState& s : states(true))
        for (const Placed& p : all) {
            const Box label = stateLabelBox(*s.state, s.screen, true);
            covered += overlap(label, markBox(*p.place, p.screen, true)) + overlap(label, nameBox(*p.place, p.screen, true));
        }
    std::printf("full size: %d overlaps of a name with another name or place, %d of a state's label with a place or name\n",
                overlaps, covered);
    RecordProperty("fullSizeOverlaps", overlaps + covered);
}

} // namespace
