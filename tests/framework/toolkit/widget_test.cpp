#include "framework/toolkit/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/toolkit/dialog.h"

namespace {

std::vector<std::string> log;

// Records every event it sees; consumes keys or claims buttons when told to.
class Probe : public Widget {
public:
    Probe(Widget* parent, const char* name, Box r, uint16_t hot1 = 0, uint16_t hot2 = 0)
        : Widget(parent, r, hot1, hot2), name_(name) {}
    ~Probe() override { log.push_back(std::string("delete ") + name_); }
    void handleEvent(InputEvent* e, Dialog*) override {
        seen.push_back(*e);
        if (consumeKey) e->key = 0;
    }
    void draw() override { log.push_back(std::string("draw ") + name_); }

    std::vector<InputEvent> seen;
    bool consumeKey = false;

private:
    const char* name_;
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { log.clear(); }
};

TEST_F(WidgetTest, HotkeysCompareLettersAsCapitals) {
    Widget w(nullptr, Box(0, 0, 1, 1), 'Q', 0x8048);
    EXPECT_EQ(w.matchHotkey('q'), 1);
    EXPECT_EQ(w.matchHotkey('Q'), 1);
    EXPECT_EQ(w.matchHotkey(0x8048), 2);
    EXPECT_EQ(w.matchHotkey(0x8068), 0);   // extended keys are not case-folded
    EXPECT_EQ(w.matchHotkey(0), 0);
    Widget none(nullptr, Box(0, 0, 1, 1));
    EXPECT_EQ(none.matchHotkey(0), 0);
    Widget lower(nullptr, Box(0, 0, 1, 1), 'q');
    EXPECT_EQ(lower.matchHotkey('Q'), 1);
}

TEST_F(WidgetTest, AbsolutePositionAddsTheParents) {
    WidgetGroup root(nullptr, Box(10, 20, 100, 100));
    Widget** c = root.allocateChildren(1);
    auto* inner = new WidgetGroup(&root, Box(5, 6, 50, 50));
    c[0] = inner;
    Widget** d = inner->allocateChildren(1);
    d[0] = new Widget(inner, Box(1, 2, 3, 4));
    EXPECT_EQ(d[0]->absolutePosition(), Point(16, 28));
    EXPECT_EQ(root.absolutePosition(), Point(10, 20));
}

struct DispatchCase {
    const char* what;
    int16_t x, y, buttons;
    uint16_t key;
    // Expected per probe A (0, 0, 10, 10), B (5, 5, 10, 10) over A, C (50, 50, 10, 10)
    // with hotkey 'K': how many events it saw, and the buttons and key of its event.
    int seenA, seenB, seenC;
    int16_t buttonsA, buttonsB, buttonsC;
    uint16_t keyLeft;
};

class DispatchTest : public WidgetTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, EventsReachChildrenInOrderUntilOneGetsButtons) {
    const DispatchCase& t = GetParam();
    WidgetGroup group(nullptr, Box(0, 0, 100, 100));
    Widget** c = group.allocateChildren(3);
    auto* a = new Probe(&group, "A", Box(0, 0, 10, 10));
    auto* b = new Probe(&group, "B", Box(5, 5, 10, 10));
    auto* k = new Probe(&group, "C", Box(50, 50, 10, 10), 'K');
    c[0] = a;
    c[1] = b;
    c[2] = k;
    InputEvent e;
    e.x = t.x;
    e.y = t.y;
    e.buttons = t.buttons;
    e.key = t.key;
    group.handleEvent(&e, nullptr);
    ASSERT_EQ(int(a->seen.size()), t.seenA) << t.what;
    ASSERT_EQ(int(b->seen.size()), t.seenB) << t.what;
    ASSERT_EQ(int(k->seen.size()), t.seenC) << t.what;
    if (t.seenA) {
        EXPECT_EQ(a->seen[0].buttons, t.buttonsA) << t.what;
    }
    if (t.seenB) {
        EXPECT_EQ(b->seen[0].buttons, t.buttonsB) << t.what;
    }
    if (t.seenC) {
        EXPECT_EQ(k->seen[0].buttons, t.buttonsC) << t.what;
    }
    EXPECT_EQ(e.key, t.keyLeft) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    ::testing::Values(
        // A click where A and B overlap goes to A, the earlier one, and stops there.
        DispatchCase{"overlap", 7, 7, 1, 0, 1, 0, 0, 1, 0, 0, 0},
        // A click in no child reaches every child with buttons 0.
        DispatchCase{"nowhere", 90, 90, 1, 0, 1, 1, 1, 0, 0, 0, 0},
        // Movement alone reaches everyone.
        DispatchCase{"hover", 7, 7, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        // A hotkey (lower case) presses C from afar with buttons 1 and is consumed.
        DispatchCase{"hotkey", 90, 90, 0, 'k', 1, 1, 1, 0, 0, 1, 0},
        // A key nobody takes is left for the next event of the pass.
        DispatchCase{"unused key", 90, 90, 0, 'x', 1, 1, 1, 0, 0, 0, 'x'},
        // The hotkey also adds to a real click on the widget.
        DispatchCase{"click and hotkey", 55, 55, 2, 'K', 1, 1, 1, 0, 0, 3, 0}));

TEST_F(WidgetTest, EventCoordinatesAreRelativeAndKeysStopWhenConsumed) {
    WidgetGroup group(nullptr, Box(0, 0, 100, 100));
    Widget** c = group.allocateChildren(2);
    auto* a = new Probe(&group, "A", Box(20, 30, 10, 10));
    auto* b = new Probe(&group, "B", Box(0, 0, 10, 10));
    a->consumeKey = true;
    c[0] = a;
    c[1] = b;
    InputEvent e;
    e.x = 25;
    e.y = 31;
    e.key = 'z';
    group.handleEvent(&e, nullptr);
    ASSERT_EQ(a->seen.size(), 1u);
    EXPECT_EQ(a->seen[0].x, 5);
    EXPECT_EQ(a->seen[0].y, 1);
    EXPECT_EQ(a->seen[0].inside, 1);
    ASSERT_EQ(b->seen.size(), 1u);
    EXPECT_EQ(b->seen[0].key, 0);
    EXPECT_EQ(b->seen[0].inside, 0);
    EXPECT_EQ(e.key, 0);
}

TEST_F(WidgetTest, RefreshRedrawsOnlyWhatIsMarked) {
    WidgetGroup group(nullptr, Box(0, 0, 100, 100));
    Widget** c = group.allocateChildren(2);
    c[0] = new Probe(&group, "A", Box(0, 0, 10, 10));
    c[1] = new Probe(&group, "B", Box(0, 0, 10, 10));
    group.refresh();   // everything starts marked: the group draws both, once
    EXPECT_EQ(log, (std::vector<std::string>{"draw A", "draw B"}));
    log.clear();
    group.refresh();
    EXPECT_TRUE(log.empty());
    c[1]->markForRedraw();
    group.refresh();
    EXPECT_EQ(log, (std::vector<std::string>{"draw B"}));

    WidgetGroup empty(nullptr, Box(0, 0, 10, 10));
    empty.refresh();
    InputEvent e;
    e.buttons = 1;
    empty.handleEvent(&e, nullptr);
    EXPECT_FALSE(empty.needsRedraw());
}

TEST_F(WidgetTest, LayersPushRestoreAndPop) {
    LayeredGroup group(nullptr, Box(0, 0, 100, 100));
    group.flags = 0;
    // Pushing onto no children saves the empty layer and does not mark.
    Widget** first = new Widget*[2]{new Probe(&group, "first", Box(0, 0, 1, 1)), nullptr};
    group.pushChildren(first);
    EXPECT_FALSE(group.needsRedraw());
    Widget** second = new Widget*[2]{new Probe(&group, "second", Box(0, 0, 1, 1)), nullptr};
    group.pushChildren(second);
    EXPECT_TRUE(group.needsRedraw());
    EXPECT_EQ(group.savedLayers.count(), 2);

    // restoreChildren hands the current layer back to the caller.
    group.flags = 0;
    group.restoreChildren();
    EXPECT_EQ(group.children, first);
    EXPECT_TRUE(group.needsRedraw());
    EXPECT_TRUE(log.empty());
    WidgetGroup::destroyArray(second);
    log.clear();

    // popAllChildren stops at the empty layer.
    group.popAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"delete first"}));
    EXPECT_EQ(group.children, nullptr);
    EXPECT_EQ(group.savedLayers.count(), 0);

    // Restoring from an empty list leaves no children and no mark.
    group.flags = 0;
    group.restoreChildren();
    EXPECT_EQ(group.children, nullptr);
    EXPECT_FALSE(group.needsRedraw());
}

// A button in a layer that pops its own layer when clicked: the popped widgets must outlive
// the hand-down that is still running through them.
class PopButton : public Probe {
public:
    PopButton(LayeredGroup* g, const char* name, Box r) : Probe(g, name, r), group_(g) {}
    void handleEvent(InputEvent* e, Dialog* d) override {
        Probe::handleEvent(e, d);
        if (e->buttons) {
            group_->popChildren();
            log.push_back("popped");
        }
    }

private:
    LayeredGroup* group_;
};

TEST_F(WidgetTest, PoppingTheLayerFromInsideItsEventIsDeferred) {
    LayeredGroup group(nullptr, Box(0, 0, 100, 100));
    Widget** base = new Widget*[2]{new Probe(&group, "base", Box(0, 0, 100, 100)), nullptr};
    group.pushChildren(base);
    auto* button = new PopButton(&group, "button", Box(0, 0, 10, 10));
    auto* after = new Probe(&group, "after", Box(50, 50, 10, 10));
    Widget** top = new Widget*[3]{button, after, nullptr};
    group.pushChildren(top);
    InputEvent e;
    e.x = 5;
    e.y = 5;
    e.buttons = 1;
    group.handleEvent(&e, nullptr);
    // Deleted only once the hand-down returned, after the button's own code ran.
    EXPECT_EQ(log, (std::vector<std::string>{"popped", "delete button", "delete after"}));
    EXPECT_EQ(group.children, base);

    // Outside a hand-down the pop destroys at once.
    log.clear();
    group.popChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"delete base"}));
}

TEST_F(WidgetTest, ASwappedLayerStopsTheHandDown) {
    LayeredGroup group(nullptr, Box(0, 0, 100, 100));
    auto* popper = new PopButton(&group, "popper", Box(0, 0, 10, 10));
    auto* later = new Probe(&group, "later", Box(0, 0, 100, 100));
    group.pushChildren(new Widget*[3]{popper, later, nullptr});
    InputEvent e;
    e.x = 5;
    e.y = 5;
    e.buttons = 1;
    group.handleEvent(&e, nullptr);
    // "later" belonged to the popped layer: it never saw the event (it is already gone).
    EXPECT_EQ(log, (std::vector<std::string>{"popped", "delete popper", "delete later"}));
}

TEST_F(WidgetTest, DestroyingALayeredGroupFreesTheCurrentLayersOnly) {
    auto* group = new LayeredGroup(nullptr, Box(0, 0, 100, 100));
    Widget* kept = new Probe(nullptr, "kept", Box(0, 0, 1, 1));
    group->pushChildren(new Widget*[2]{kept, nullptr});
    group->pushChildren(new Widget*[2]{new Probe(group, "top", Box(0, 0, 1, 1)), nullptr});
    delete group;
    // Both layers are popped in turn: every layer above the bottom empty one is destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"delete top", "delete kept"}));
}

} // namespace
