#include "framework/toolkit/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

template <class Bar>
class RecordingBar : public Bar {
public:
    RecordingBar(Widget* parent, Box r) : Bar(parent, r) {}
    void scrollBy(int32_t n) override { steps.push_back(n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t) override {
        start = thumbStart;
        end = thumbEnd;
    }
    std::vector<int32_t> steps;
    int32_t thumbStart = 30;
    int32_t thumbEnd = 50;
};

class StatusDialog : public Dialog {
public:
    void setStatusText(const char* text) override {
        if (text) statusSet = 1;
        status = text ? text : "";
    }
    std::string status = "unset";
};

class ScrollBarTest : public ToolkitTest {};

TEST_F(ScrollBarTest, ArrowsTrackAndKeysScrollTheOwner) {
    StatusDialog d;
    Widget** c = d.allocateChildren(2);
    auto* v = new RecordingBar<VerticalScrollBar>(&d, Box(100, 100, 16, 200));
    auto* h = new RecordingBar<HorizontalScrollBar>(&d, Box(200, 100, 200, 19));
    c[0] = v;
    c[1] = h;
    d.step();   // drawn: the tracks now know the thumb
    struct Case {
        int x, y;
        std::vector<int32_t> vertical, horizontal;
    };
    // Vertical track starts at y 119, so its thumb covers 149 to 168.
    for (const Case& t : {Case{108, 105, {1}, {}},        // up arrow
                          Case{108, 295, {-1}, {}},       // down arrow
                          Case{108, 125, {2}, {}},        // track above the thumb
                          Case{108, 160, {}, {}},         // the thumb itself
                          Case{108, 169, {-2}, {}},       // at the thumb's end
                          Case{205, 110, {}, {-1}},       // left arrow
                          Case{395, 110, {}, {1}},        // right arrow
                          Case{230, 110, {}, {-2}},       // left of the thumb (x 249 to 268)
                          Case{300, 110, {}, {2}}}) {     // right of it
        v->steps.clear();
        h->steps.clear();
        click(t.x, t.y);
        d.step();
        EXPECT_EQ(v->steps, t.vertical) << t.x << "," << t.y;
        EXPECT_EQ(h->steps, t.horizontal) << t.x << "," << t.y;
    }
    // Arrow keys from anywhere; the vertical bar comes first and takes up and down.
    v->steps.clear();
    h->steps.clear();
    movePointer(600, 400);
    for (const char* k : {"Up", "Down", "Left", "Right"}) {
        key(k);
        d.step();
    }
    EXPECT_EQ(v->steps, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(h->steps, (std::vector<int32_t>{-1, 1}));
}

TEST_F(ScrollBarTest, TheArrowsHintStaysWhileThePointerIsOverIt) {
    StatusDialog d;
    d.allocateChildren(1)[0] = new RecordingBar<VerticalScrollBar>(&d, Box(100, 100, 16, 200));
    movePointer(108, 105);
    d.step();
    EXPECT_EQ(d.status, "Scroll up");
    d.step();
    EXPECT_EQ(d.status, "Scroll up");
    movePointer(300, 300);
    d.step();
    EXPECT_EQ(d.status, "");
}

TEST_F(ScrollBarTest, TheThumbIsDrawnOnlyWhenItHasLength) {
    Dialog d;
    auto* v = new RecordingBar<VerticalScrollBar>(&d, Box(100, 100, 16, 200));
    d.allocateChildren(1)[0] = v;
    d.step();
    // Inside the thumb the fill colour, on its edge the outline.
    EXPECT_EQ(pixel(100 + 5, 119 + 40), 245);
    EXPECT_EQ(pixel(100 + 5, 119 + 30), 254);
    // The track's column colours outside the thumb.
    EXPECT_EQ(pixel(100 + 0, 119 + 5), 80);
    EXPECT_EQ(pixel(100 + 5, 119 + 5), 26);
    v->thumbStart = v->thumbEnd = 30;
    v->markForRedraw();
    d.step();
    EXPECT_EQ(pixel(100 + 5, 119 + 40), 26);
    EXPECT_EQ(pixel(100 + 5, 119 + 30), 26);
}

TEST_F(ScrollBarTest, FramedPanelIsBevelledAndFilled) {
    Dialog d;
    d.allocateChildren(1)[0] = new FramedPanel(&d, Box(10, 10, 30, 20));
    d.step();
    EXPECT_EQ(pixel(10, 15), 31);
    EXPECT_EQ(pixel(39, 15), 80);
    EXPECT_EQ(pixel(20, 20), 29);
}

} // namespace
