// Map items: the order markers' list, and how the map view collects items by layer and pane
// and draws them, layer 1 on top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/screens/map_view.h"
#include "campaign/places/order_marker.h"
#include "framework/graphics/viewport.h"

namespace {

// --- the marker list -------------------------------------------------------------------------

std::vector<OrderMarker*> walk(const OrderMarkerList& list) {
    std::vector<OrderMarker*> seen;
    OrderMarker* cursor = nullptr;
    list.begin(cursor);
    while (OrderMarker* m = OrderMarkerList::next(cursor)) seen.push_back(m);
    EXPECT_EQ(cursor, nullptr);
    return seen;
}

// Counts its destructions; the self-unlinking kind takes itself out of its list as the unit
// orders' markers do.
struct CountedMarker : OrderMarker {
    CountedMarker(int* deaths, OrderMarkerList* unlinkFrom) : deaths(deaths), list(unlinkFrom) {}
    ~CountedMarker() override {
        if (list) list->unlink(this);
        ++*deaths;
    }
    int* deaths;
    OrderMarkerList* list;
};

TEST(OrderMarkerList, AppendedMarkersWalkInOrder) {
    OrderMarkerList list;
    OrderMarker a, b(MapPoint{3, 4}), c;
    for (OrderMarker* m : {&a, &b, &c}) list.append(m);
    EXPECT_EQ(walk(list), (std::vector<OrderMarker*>{&a, &b, &c}));
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(list.tail, &c);
    EXPECT_EQ(a.prev, nullptr);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(c.prev, &b);
    EXPECT_EQ(a.kind(), MapItemMarker);
    EXPECT_EQ(b.kind(), MapItemMarkerAt);
    EXPECT_EQ(b.position, (MapPoint{3, 4}));
    list.clear();
}

TEST(OrderMarkerList, UnlinkingFirstThenLastEmptiesTheList) {
    OrderMarkerList list;
    OrderMarker a, b;
    list.append(&a);
    list.append(&b);
    EXPECT_EQ(list.unlink(&a), &b);
    EXPECT_EQ(list.head, &b);
    EXPECT_EQ(list.tail, &b);
    EXPECT_EQ(b.prev, nullptr);
    // Its own links are left as they were.
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(list.unlink(&b), nullptr);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST(OrderMarkerList, UnlinkingFromTheMiddleJoinsTheNeighbours) {
    OrderMarkerList list;
    OrderMarker a, b, c;
    for (OrderMarker* m : {&a, &b, &c}) list.append(m);
    EXPECT_EQ(list.unlink(&b), &c);
    EXPECT_EQ(walk(list), (std::vector<OrderMarker*>{&a, &c}));
    EXPECT_EQ(c.prev, &a);
    list.clear();
}

TEST(OrderMarkerList, AMarkerNotInTheListIsNotUnlinkedAgain) {
    OrderMarkerList list;
    OrderMarker a, b, c, stranger;
    for (OrderMarker* m : {&a, &b, &c}) list.append(m);
    list.unlink(&b);
    // b still points at its old neighbours; a second unlink must not rewrite them, and a
    // marker never appended must not empty the list.
    list.unlink(&b);
    list.unlink(&stranger);
    EXPECT_EQ(walk(list), (std::vector<OrderMarker*>{&a, &c}));
    EXPECT_EQ(c.prev, &a);
    list.clear();
}

TEST(OrderMarkerList, DeleteAllDestroysMarkersThatUnlinkThemselvesOrNot) {
    // Mixed on purpose: a plain marker left in place must not leave its neighbour pointing at
    // freed memory when that neighbour unlinks itself (the sanitizer build sees any touch).
    for (int pattern = 0; pattern < 8; ++pattern) {
        SCOPED_TRACE(pattern);
        int deaths = 0;
        {
            OrderMarkerList list;
            for (int i = 0; i < 3; ++i)
                list.append(new CountedMarker(&deaths, pattern & (1 << i) ? &list : nullptr));
            list.deleteAll();
            EXPECT_EQ(deaths, 3);
            EXPECT_EQ(list.head, nullptr);
            EXPECT_EQ(list.tail, nullptr);
            // The list stays usable.
            list.append(new CountedMarker(&deaths, &list));
        }
        // The list's own destruction deletes what it still holds.
        EXPECT_EQ(deaths, 4);
    }
}

// --- collecting and drawing by layer -------------------------------------------------------

// Fills a 3 x 3 square of its colour round its point and notes its turn.
struct Swatch : MapItem {
    Swatch(int px, int py, int8_t layer, uint8_t colour, std::string* log)
        : MapItem(MapPoint{px * MapUnit, py * MapUnit}, MapItemFormation), layer(layer), colour(colour), log(log) {}
    int8_t mapLayer(MapView*) override { return layer; }
    void draw(MapView*, Viewport& viewport, Point p) override {
        viewport.fillRect(p.x - 1, p.y - 1, 3, 3, colour);
        *log += char('a' + colour);
    }
    int8_t layer;
    uint8_t colour;
    std::string* log;
};

class MapCollection : public ::testing::Test {
protected:
    void SetUp() override { view.pane = Point(40, 30); }
    void collect(std::vector<Swatch*> items) {
        for (Swatch* s : items) view.addItem(s);
        OwnedViewport target(Point(40, 30));
        view.drawItems(target);
        image = std::vector<uint8_t>(target.image->pixels, target.image->pixels + 40 * 30);
    }
    uint8_t pixel(int x, int y) const { return image[size_t(y * 40 + x)]; }

    MapView view{MapDetailView, MapPoint{100 * MapUnit, 100 * MapUnit}, Point(40, 30)};
    std::string log;
    std::vector<uint8_t> image;
};

TEST_F(MapCollection, HigherLayersFirstLayerOneOnTopLastAddedFirstWithinALayer) {
    Swatch top(110, 110, 1, 1, &log), l3(110, 110, 3, 3, &log), l6(110, 110, 6, 6, &log),
        l4a(110, 110, 4, 4, &log), l4b(110, 110, 4, 5, &log), hidden(110, 110, 0, 7, &log);
    collect({&l3, &top, &l6, &hidden, &l4a, &l4b});
    EXPECT_EQ(log, "gfedb");
    EXPECT_EQ(pixel(10, 10), 1);
}

TEST_F(MapCollection, OffPaneItemsNeedTheAlwaysMark) {
    // 3 pixels left of the pane; at the last column and row; just past them; one pixel left.
    Swatch left(97, 110, 2, 1, &log), lastColumn(139, 129, 2, 2, &log), pastRow(120, 130, 2, 3, &log),
        marked(99, 105, 2, 4, &log);
    marked.flags |= MapItemAlwaysConsidered;
    collect({&left, &lastColumn, &pastRow, &marked});
    EXPECT_EQ(log, "ec");
    EXPECT_EQ(pixel(0, 5), 4);  // the marked item's square reaches into the pane
    EXPECT_EQ(pixel(39, 29), 2);
}

TEST_F(MapCollection, TheStaticPassCollectsApart) {
    Swatch before(110, 110, 2, 1, &log), during(112, 112, 2, 2, &log);
    view.addItem(&before);
    view.staticPass = 1;
    collect({&during});
    EXPECT_EQ(log, "c");
    view.staticPass = 0;
    OwnedViewport target(Point(40, 30));
    view.drawItems(target);
    EXPECT_EQ(log, "cb");
}

struct ScreenCase {
    uint8_t mode;
    MapPoint at;
    Point expected;
};

TEST(MapViewScreen, PositionsBecomePanePixels) {
    const MapPoint origin{100 * MapUnit, 50 * MapUnit};
    const ScreenCase cases[] = {
        {MapDetailView, {130 * MapUnit, 60 * MapUnit}, Point(30, 10)},
        {MapDetailView, {130 * MapUnit + MapUnit - 1, 60 * MapUnit}, Point(30, 10)},
        // Truncating toward zero: just left of the origin is still column 0.
        {MapDetailView, {100 * MapUnit - MapUnit + 1, 50 * MapUnit}, Point(0, 0)},
        {MapDetailView, {97 * MapUnit, 50 * MapUnit}, Point(-3, 0)},
        {MapWholeView, {600 * MapUnit, 54 * MapUnit}, Point(100, 0)},
        {MapWholeView, {604 * MapUnit, 55 * MapUnit}, Point(100, 1)},
        // Beyond 16 bits: held at the edge, never wrapped back into the pane.
        {MapDetailView, {INT32_MIN, INT32_MIN}, Point(INT16_MIN, INT16_MIN)},
        {MapDetailView, {INT32_MAX, 50 * MapUnit}, Point(32667, 0)},
    };
    for (const ScreenCase& c : cases) {
        MapView view(c.mode, origin, Point(486, 331));
        EXPECT_EQ(view.mapToScreen(c.at), c.expected) << int(c.mode) << " " << c.at.x << "," << c.at.y;
    }
}

} // namespace
