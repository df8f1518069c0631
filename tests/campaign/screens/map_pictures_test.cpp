// The built strategic map as the player sees it: the railways of the built scenario run on both
// pictures, in an ink nothing else on the map wears, from the game's own place positions; and the
// order line's colour stands out on every colour of the map and still reads in the strength bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaign/files/map_bitmap.h"
#include "campaign/game/campaign_game.h"
#include "framework/media/lbm.h"
#include "tests/campaign/theatre/theatre_data.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/art/maps/theatre_map.h"

namespace {

constexpr uint8_t OrderLine = 20, BarNumber = 255, BarPresent = 100, BarAbsent = 95;

struct Lab {
    double l, a, b;
};
double linear(uint8_t c) {
    const double u = c / 255.0;
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}
double relativeLuminance(const uint8_t* rgb) { return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]); }
Lab labOf(const uint8_t* rgb) {
    const double r = linear(rgb[0]), g = linear(rgb[1]), b = linear(rgb[2]);
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047), y = f(0.2126 * r + 0.7152 * g + 0.0722 * b),
                 z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}
// How far apart two colours look (CIE 1976): about 2 is a difference just seen, 40 and more
// colours that nobody takes for each other.
double difference(const uint8_t* p, const uint8_t* q) {
    const Lab a = labOf(p), b = labOf(q);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

class BuiltMapPictures : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        namespace fs = std::filesystem;
        if (!theatre_data::copyTheatre() || !fs::exists(fs::path(MRK_DATA_DIR) / "art/maps/bigmap.LBM"))
            GTEST_SKIP() << "the data tree has not been built";
        fs::create_directories("art/maps");
        for (const char* file : {"art/maps/bigmap.LBM", "art/maps/mapzoom.bm"})
            fs::copy_file(fs::path(MRK_DATA_DIR) / file, file, fs::copy_options::overwrite_existing);
        resetLanguageForTest();
        options_.options.seedGenerators(1861);
        game_ = std::make_unique<CampaignGame>();
        game_->createNewWorld();
        full_.resize(2400, 1700);
        readRawBitmapWindow(full_, MapBitmapFile, Point(0, 0));
        ASSERT_EQ(loadLbm("art\\maps\\bigmap.LBM", &whole_, palette_.data(), nullptr), 0);
        // Every link once, between the places' own positions.
        const CampaignWorld& world = *game_->world;
        for (uint16_t a = 0; a < world.places.count(); ++a) {
            const Facility* from = world.places.at(a);
            if (!from || from->firstRailLink == NoPlaceId) continue;
            for (int k = 0; k < from->railLinkCount; ++k) {
                const uint16_t b = world.railLinks.at(size_t(from->firstRailLink) + size_t(k));
                if (b > a) links_.push_back({from, world.places.at(b)});
            }
        }
    }
    void TearDown() override {
        game_.reset();
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }
    const Image& picture(bool detail) const { return detail ? full_ : whole_; }
    static Point screenOf(const Facility* place, bool detail) {
        const int32_t unit = detail ? MapUnit : 5 * MapUnit;
        return Point(place->position.x / unit, place->position.y / unit);
    }
    const uint8_t* rgb(uint8_t index) const { return &palette_[size_t(index) * 3]; }

    world_test::WorldOptions options_;
    std::unique_ptr<CampaignGame> game_;
    Image full_, whole_;
    std::array<uint8_t, 768> palette_{};
    std::vector<std::pair<const Facility*, const Facility*>> links_;
};

TEST_F(BuiltMapPictures, ARailwayRunsAlongEveryRailLinkOnBothMaps) {
    ASSERT_GT(links_.size(), 200u);
    for (bool detail : {true, false}) {
        const Image& image = picture(detail);
        // Near its stations a line may pass under the square the game draws there.
        const double clear = detail ? 5 : 3;
        int missing = 0;
        for (auto [from, to] : links_) {
            const Point a = screenOf(from, detail), b = screenOf(to, detail);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            for (double s = clear; s <= length - clear; s += 2) {
                const int x = int(std::lround(a.x + (b.x - a.x) * s / length)), y = int(std::lround(a.y + (b.y - a.y) * s / length));
                bool rail = false;
                for (int dy = -1; dy <= 1 && !rail; ++dy)
                    for (int dx = -1; dx <= 1 && !rail; ++dx) rail = image.row(y + dy)[x + dx] == kit::maps::RailInk;
                if (!rail && ++missing <= 5)
                    ADD_FAILURE() << (detail ? "full size: " : "whole map: ") << "no rail between " << from->placeName << " and "
                                  << to->placeName << " at " << x << ", " << y;
            }
        }
        EXPECT_EQ(missing, 0);
    }
}

// A river, a shore, a border or a wash never wears the railways' ink: every pixel of it lies on
// a rail link.
TEST_F(BuiltMapPictures, OnlyTheRailwaysWearTheirInk) {
    for (bool detail : {true, false}) {
        const Image& image = picture(detail);
        const double reach = detail ? 3.5 : 1.5;   // the ties' half-length and a pixel
        long inked = 0, astray = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (image.row(y)[x] != kit::maps::RailInk) continue;
                ++inked;
                const double px = x + 0.5, py = y + 0.5;
                bool near = false;
                for (auto [from, to] : links_) {
                    const Point a = screenOf(from, detail), b = screenOf(to, detail);
                    const double ax = a.x + 0.5, ay = a.y + 0.5, dx = b.x - a.x, dy = b.y - a.y;
                    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / std::max(1e-9, dx * dx + dy * dy), 0.0, 1.0);
                    if (std::hypot(px - ax - t * dx, py - ay - t * dy) <= reach) {
                        near = true;
                        break;
                    }
                }
                if (!near && ++astray <= 5) ADD_FAILURE() << "rail ink off the railways at " << x << ", " << y << (detail ? " (full size)" : " (whole map)");
            }
        EXPECT_GT(inked, detail ? 20000 : 2000);
        EXPECT_EQ(astray, 0);
    }
}

// The order line is one pixel wide: against every colour it crosses on lines across both maps
// it must differ plainly; in the strength bar the killed share stands apart from the others and
// carries the bar's white number.
TEST_F(BuiltMapPictures, TheOrderLineStandsOutOnEveryMapColour) {
    for (bool detail : {true, false}) {
        const Image& image = picture(detail);
        const int w = detail ? image.width : 480, h = detail ? image.height : 340;
        double least = 1e9;
        int leastAt = -1;
        // Lines from each side of the map to the opposite one, as orders run in every direction.
        for (int k = 1; k < 24; ++k) {
            const std::array<std::array<int, 4>, 2> lines = {{{k * w / 24, 1, w - 1 - k * w / 24, h - 2}, {1, k * h / 24, w - 2, h - 1 - k * h / 24}}};
            for (const auto& l : lines) {
                const int steps = std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]));
                for (int s = 0; s <= steps; ++s) {
                    const int x = l[0] + (l[2] - l[0]) * s / steps, y = l[1] + (l[3] - l[1]) * s / steps;
                    const uint8_t under = image.row(y)[x];
                    const double d = difference(rgb(OrderLine), rgb(under));
                    if (d < least) least = d, leastAt = under;
                }
            }
        }
        EXPECT_GE(least, 45) << "entry " << leastAt << (detail ? " on the full-size map" : " on the whole map");
        std::printf("order line against the %s map: least difference %.1f (entry %d)\n", detail ? "full-size" : "whole", least, leastAt);
    }
    const double white = relativeLuminance(rgb(BarNumber)), red = relativeLuminance(rgb(OrderLine));
    EXPECT_GE((white + 0.05) / (red + 0.05), 4.5);
    EXPECT_GE(difference(rgb(OrderLine), rgb(BarPresent)), 40);
    EXPECT_GE(difference(rgb(OrderLine), rgb(BarAbsent)), 40);
}

} // namespace
