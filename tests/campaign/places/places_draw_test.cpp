// Places and states drawn headless into an image and read back. The fonts the places use get
// block glyphs of different heights, so the rows a label covers tell which font drew it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/screens/map_view.h"
#include "campaign/places/facility.h"
#include "campaign/places/us_state.h"
#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "tests/framework/error_of.h"
#include "tests/framework/toolkit_fixture.h"

namespace {

constexpr int W = 120, H = 80;
const Point P(40, 40);
// Label font heights by font number: the place font 0 and the city's detail font 5, the
// state's whole-map font 6 and detail font 7.
constexpr int Font0 = 8, Font5 = 10, Font6 = 12, Font7 = 14;

kit::FontSource blockFontOfHeight(int height) {
    kit::FontSource font = toolkit_test::blockFont();
    font.height = height;
    for (kit::FontGlyph& g : font.glyphs) g.pixels.assign(size_t(g.width * height), g.pixels.empty() ? 0 : g.pixels[0]);
    return font;
}

class PlaceDrawing : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        if (HasFatalFailure()) return;
        const std::pair<int, int> heights[] = {{0, Font0}, {5, Font5}, {6, Font6}, {7, Font7}};
        for (auto [number, height] : heights)
            ASSERT_TRUE(kit::saveFont(std::string("art/") + fontFile(number) + ".FNT", blockFontOfHeight(height)));
        delete fontSet;
        fontSet = new FontSet();
    }

    // Draws the item as the map view would in that mode and pass.
    // A crowded city is one the view's whole map leaves unnamed.
    void draw(MapItem& item, uint8_t mode, uint8_t pass, bool crowded = false) {
        target = std::make_unique<OwnedViewport>(Point(W, H));
        target->clear(0);
        MapView view(mode, {}, Point(W, H));
        view.staticPass = pass;
        if (crowded) view.unnamedCities.insert(static_cast<const Facility*>(&item));
        item.draw(&view, *target, P);
    }
    uint8_t at(int x, int y) const { return target->image->pixels[y * W + x]; }
    // The rows (or columns) of the box that hold the colour.
    int lines(int x, int y, int w, int h, uint8_t colour, bool columns) const {
        int n = 0;
        for (int a = 0; a < (columns ? w : h); ++a)
            for (int b = 0; b < (columns ? h : w); ++b)
                if (at(x + (columns ? a : b), y + (columns ? b : a)) == colour) {
                    ++n;
                    break;
                }
        return n;
    }
    int rows(int x, int y, int w, int h, uint8_t colour) const { return lines(x, y, w, h, colour, false); }
    int columns(int x, int y, int w, int h, uint8_t colour) const { return lines(x, y, w, h, colour, true); }
    bool blank() const {
        for (int i = 0; i < W * H; ++i)
            if (target->image->pixels[i]) return false;
        return true;
    }
    // A square of side 2r + 1 filled round P and its outline just outside it.
    void expectMark(int r, uint8_t fill, uint8_t outline) const {
        EXPECT_EQ(rows(P.x - r, P.y - r, 2 * r + 1, 2 * r + 1, fill), 2 * r + 1);
        EXPECT_EQ(columns(P.x - r, P.y - r, 2 * r + 1, 2 * r + 1, fill), 2 * r + 1);
        EXPECT_EQ(at(P.x - r - 1, P.y - r - 1), outline);
        EXPECT_EQ(at(P.x + r + 1, P.y + r + 1), outline);
        EXPECT_EQ(at(P.x - r - 2, P.y), 0);
        EXPECT_EQ(at(P.x + r + 2, P.y), 0);
    }
    // The label's rows right of the mark, 0 when there is none; its first inked column is 8
    // right of P and its top 6 above P.
    int labelRows(uint8_t colour) const {
        const int n = rows(P.x + 4, 0, W - P.x - 4, H, colour);
        if (n) {
            EXPECT_EQ(at(P.x + 8, P.y - 6), colour);
            EXPECT_NE(at(P.x + 7, P.y - 6), colour);
            EXPECT_NE(at(P.x + 8, P.y - 7), colour);
        }
        return n;
    }

    std::unique_ptr<OwnedViewport> target;
};

// --- facilities ----------------------------------------------------------------------------

struct FacilityCase {
    uint8_t mode, pass;
    bool selected;
    uint8_t outline;   // 0: nothing drawn
    uint8_t label;     // 0: no label
};

TEST_F(PlaceDrawing, FacilityOnlyInTheDetailView) {
    const FacilityCase cases[] = {
        {MapWholeView, 1, true, 0, 0},
        {MapWholeView, 0, true, 0, 0},
        // The background is never highlighted.
        {MapDetailView, 1, true, 240, 240},
        {MapDetailView, 1, false, 240, 240},
        {MapDetailView, 0, false, 240, 0},
        {MapDetailView, 0, true, 255, 255},
    };
    Facility place;
    place.placeName = "Ab";
    place.setOwner(2);
    for (const FacilityCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.pass) + std::to_string(c.selected));
        place.setSelected(c.selected);
        draw(place, c.mode, c.pass);
        if (!c.outline) {
            EXPECT_TRUE(blank());
            continue;
        }
        expectMark(1, Side2Colour, c.outline);
        EXPECT_EQ(labelRows(255), c.label == 255 ? Font0 : 0);
        EXPECT_EQ(labelRows(240), c.label == 240 ? Font0 : 0);
    }
}

TEST_F(PlaceDrawing, AnUnnamedFacilityHasNoLabel) {
    Facility place;
    draw(place, MapDetailView, 1);
    expectMark(1, NoSideColour, 240);
    EXPECT_EQ(labelRows(240), 0);
}

TEST_F(PlaceDrawing, AFacilityFlaggedAsCityRefusesToDraw) {
    Facility place;
    place.typeFlags = PlaceCity;
    EXPECT_EQ(errorOf([&] { draw(place, MapDetailView, 1); }), "Facility::draw(CITY) should be using City::draw()");
}

// --- cities --------------------------------------------------------------------------------

struct CityCase {
    uint8_t mode, pass;
    bool selected;
    uint8_t owner;
    int radius;
    uint8_t outline;
    int labelFont;     // rows of the label, 0 for none
    uint8_t label;
};

TEST_F(PlaceDrawing, CityInBothViews) {
    const CityCase cases[] = {
        {MapWholeView, 1, false, 1, 1, 1, Font0, 240},
        {MapWholeView, 0, false, 2, 1, 1, 0, 0},
        {MapWholeView, 0, true, 0, 1, 255, Font0, 255},
        {MapDetailView, 1, true, 1, 2, 1, Font5, 240},
        {MapDetailView, 0, false, 2, 2, 1, 0, 0},
        {MapDetailView, 0, true, 0, 2, 255, Font5, 255},
    };
    City city;
    city.placeName = "Cd";
    for (const CityCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.pass) + std::to_string(c.selected));
        city.setSelected(c.selected);
        city.setOwner(c.owner);
        draw(city, c.mode, c.pass);
        expectMark(c.radius, sideColour(c.owner), c.outline);
        EXPECT_EQ(labelRows(c.label ? c.label : 240), c.labelFont);
    }
}

// The whole map's background leaves a crowded city's name out; the full-size map and the
// selected city's own lettering keep it.
TEST_F(PlaceDrawing, ACrowdedCityIsUnnamedOnlyOnTheWholeMapsBackground) {
    const CityCase cases[] = {
        {MapWholeView, 1, false, 1, 1, 1, 0, 0},
        {MapWholeView, 0, true, 1, 1, 255, Font0, 255},
        {MapDetailView, 1, false, 1, 2, 1, Font5, 240},
    };
    City city;
    city.placeName = "Cd";
    for (const CityCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.pass) + std::to_string(c.selected));
        city.setSelected(c.selected);
        city.setOwner(c.owner);
        draw(city, c.mode, c.pass, true);
        expectMark(c.radius, sideColour(c.owner), c.outline);
        EXPECT_EQ(labelRows(c.label ? c.label : 240), c.labelFont);
    }
}

TEST_F(PlaceDrawing, SideColours) {
    EXPECT_EQ(sideColour(0), 38);
    EXPECT_EQ(sideColour(1), 58);
    EXPECT_EQ(sideColour(2), 22);
    EXPECT_EQ(sideColour(3), 38);
}

// --- states --------------------------------------------------------------------------------

struct StateCase {
    uint8_t mode, pass;
    const char* shortName;
    int glyphs;      // of the text drawn, 0 for none
    int height;
};

TEST_F(PlaceDrawing, StateLabelsCentredOnTheState) {
    const StateCase cases[] = {
        {MapWholeView, 1, "Va", 2, Font6},
        {MapWholeView, 1, "", 8, Font6},
        {MapDetailView, 1, "Va", 8, Font7},
        {MapWholeView, 0, "Va", 0, 0},
        {MapDetailView, 0, "", 0, 0},
    };
    UsState state;
    state.name = "Carolyna";  // no narrow glyphs
    for (const StateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.pass) + c.shortName);
        state.shortName = c.shortName;
        draw(state, c.mode, c.pass);
        if (!c.glyphs) {
            EXPECT_TRUE(blank());
            continue;
        }
        // The text is glyphs x 7 wide as the font measures it, the last gap included.
        const int width = c.glyphs * 7;
        const int left = P.x - width / 2, top = P.y - c.height / 2;
        EXPECT_EQ(columns(0, 0, W, H, StateLabelColour), width - c.glyphs);
        EXPECT_EQ(rows(0, 0, W, H, StateLabelColour), c.height);
        EXPECT_EQ(at(left, top), StateLabelColour);
        EXPECT_NE(at(left - 1, top), StateLabelColour);
        EXPECT_NE(at(left, top - 1), StateLabelColour);
    }
    // A state with label points of its own letters there, each scale at its own.
    state.shortName = "Va";
    state.hasLabelPoints = true;
    state.labelPoint = {state.position.x + 10 * MapUnit, state.position.y - 5 * MapUnit};
    state.wholeMapLabelPoint = {state.position.x - 25 * MapUnit, state.position.y + 50 * MapUnit};
    for (const StateCase& c : {StateCase{MapDetailView, 1, "Va", 8, Font7}, StateCase{MapWholeView, 1, "Va", 2, Font6}}) {
        draw(state, c.mode, c.pass);
        const Point label = c.mode == MapDetailView ? Point(P.x + 10, P.y - 5) : Point(P.x - 5, P.y + 10);
        EXPECT_EQ(at(label.x - c.glyphs * 7 / 2, label.y - c.height / 2), StateLabelColour) << int(c.mode);
        EXPECT_EQ(columns(0, 0, W, H, StateLabelColour), c.glyphs * 6) << int(c.mode);
    }
}

// --- the map view's layers with real places ------------------------------------------------

// A formation's mark: a 9 x 9 square of its colour.
struct Mark : MapItem {
    Mark(int8_t layer, uint8_t colour) : MapItem(MapItemFormation), layer(layer), colour(colour) {}
    int8_t mapLayer(MapView*) override { return layer; }
    void draw(MapView*, Viewport& viewport, Point p) override { viewport.fillRect(p.x - 4, p.y - 4, 9, 9, colour); }
    int8_t layer;
    uint8_t colour;
};

TEST_F(PlaceDrawing, ASelectedCityIsDrawnOverEveryFormationMark) {
    MapView view(MapDetailView, {}, Point(W, H));
    City city;
    city.placeName = "Ef";
    city.setOwner(1);
    city.setSelected(true);
    city.position = MapPoint{P.x * MapUnit, P.y * MapUnit};
    std::vector<std::unique_ptr<Mark>> marks;
    for (int8_t layer = 3; layer <= 6; ++layer) {
        marks.push_back(std::make_unique<Mark>(layer, uint8_t(100 + layer)));
        marks.back()->position = city.position;
    }
    // The city is collected first, the marks after it.
    view.addItem(&city);
    for (auto& m : marks) view.addItem(m.get());
    target = std::make_unique<OwnedViewport>(Point(W, H));
    target->clear(0);
    view.drawItems(*target);
    EXPECT_EQ(rows(P.x - 2, P.y - 2, 5, 5, Side1Colour), 5);
    EXPECT_EQ(columns(P.x - 2, P.y - 2, 5, 5, Side1Colour), 5);
    EXPECT_EQ(columns(P.x - 3, P.y - 3, 7, 7, 255), 7);
    // Of the marks only layer 3's shows, round the city's outline.
    EXPECT_EQ(at(P.x - 4, P.y - 4), 103);
    EXPECT_EQ(labelRows(255), Font5);
}

} // namespace
