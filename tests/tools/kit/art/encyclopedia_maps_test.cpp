// The encyclopedia's map sheets: no name covers another, and the sheet reaching west of the
// theatre's geography is painted there too.
#include "tools/kit/art/encyclopedia/maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/font.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/encyclopedia/label_layout.h"
#include "tools/kit/sources/palette_source.h"

namespace {

namespace art = kit::encyclopedia_art;

void expectApart(const std::vector<art::LabelRect>& boxes, const art::LabelRect& area, const std::string& what) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const art::LabelRect& a = boxes[i];
        EXPECT_TRUE(a.x >= area.x && a.y >= area.y && a.x + a.w <= area.x + area.w && a.y + a.h <= area.y + area.h)
            << what << ": name " << i << " leaves the frame";
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(a.overlaps(boxes[j])) << what << ": names " << i << " and " << j << " overlap";
    }
}

TEST(MapLabelLayout, ACrowdOfPointsGetsNamesThatNeitherOverlapNorStrayFar) {
    // Eight places within a dozen pixels, all wishing to be named on the right, one near the
    // frame's edge and a mark in the way: each name finds its own room close by.
    const art::LabelRect area{0, 0, 400, 300};
    std::vector<art::LabelWish> wishes;
    for (int k = 0; k < 8; ++k) wishes.push_back({150.0 + (k % 3) * 5, 140.0 + k * 2, 70 + k * 4, 14, 0, 5});
    wishes.push_back({395, 5, 60, 14, 0, 5});
    const std::vector<art::LabelRect> marks{{170, 120, 40, 40}};
    const std::vector<art::LabelPlace> placed = art::layOutLabels(wishes, area, marks);
    ASSERT_EQ(placed.size(), wishes.size());
    std::vector<art::LabelRect> boxes;
    for (size_t i = 0; i < placed.size(); ++i) {
        const art::LabelRect& b = placed[i].box;
        boxes.push_back(b);
        EXPECT_FALSE(b.overlaps(marks[0])) << i;
        const double dx = std::max({b.x - wishes[i].x, wishes[i].x - (b.x + b.w), 0.0});
        const double dy = std::max({b.y - wishes[i].y, wishes[i].y - (b.y + b.h), 0.0});
        EXPECT_LE(std::hypot(dx, dy), 60) << i;
    }
    expectApart(boxes, area, "crowd");
    // Room to spare: the first choice holds.
    const auto alone = art::layOutLabels({{100, 100, 50, 14, 1, 5}}, area, {});
    EXPECT_EQ(alone[0].box.x + alone[0].box.w, 95);
    EXPECT_FALSE(alone[0].leader);
}

class EncyclopediaMaps : public DataTreeTest {
protected:
    EncyclopediaMaps() : DataTreeTest({"art/f_tosk_5.FNT", "art/f_tosk08.FNT", "art/f_urvo_8.FNT", "art/f_urvo10.FNT", "art/f_urvo15.FNT"}) {}
    void SetUp() override {
        DataTreeTest::SetUp();
        if (IsSkipped()) return;
        fonts_ = std::make_unique<FontSet>();   // read from the tree entered above
        fontSet = fonts_.get();
        std::string error;
        ASSERT_TRUE(art::readMapSources(MRK_SOURCE_DIR "/data", sources_, error)) << error;
    }
    void TearDown() override {
        fontSet = nullptr;
        DataTreeTest::TearDown();
    }
    std::unique_ptr<FontSet> fonts_;
    art::MapSources sources_;
};

TEST_F(EncyclopediaMaps, NoNameOnASheetCoversAnother) {
    for (int n = 0; n < art::MapCount; ++n) {
        std::vector<art::LabelRect> boxes;
        for (const art::MapLabel& l : art::mapLabels(sources_, n)) boxes.push_back(l.place.box);
        EXPECT_GE(boxes.size(), 3u) << art::mapFile(n);
        expectApart(boxes, art::mapFrame(), art::mapFile(n));
    }
}

TEST_F(EncyclopediaMaps, TheTransMississippiSheetIsPaintedToItsWesternEdge) {
    std::string error;
    const kit::painter::Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_TRUE(error.empty()) << error;
    Image image;
    art::paintMap(image, palette, sources_, 4);
    // Land carries a state's wash (the tints of the theatre map's five hues); bare paper none.
    auto wash = [](uint8_t c) {
        for (uint8_t t : {159, 157, 79, 77, 238, 237, 111, 110, 223, 220})
            if (c == t) return true;
        return false;
    };
    const art::LabelRect f = art::mapFrame();
    for (int y = f.y + 60; y < f.y + f.h - 40; y += 40) {
        int washed = 0;
        for (int x = f.x + 4; x < f.x + 60; ++x) washed += wash(image.pixels[y * 640 + x]);
        EXPECT_GT(washed, 12) << "row " << y;
    }
}

} // namespace
