#include "framework/toolkit/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/toolkit/push_button.h"
#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

class Recorder : public Widget {
public:
    Recorder(Widget* parent, Box r) : Widget(parent, r) {}
    void handleEvent(InputEvent* e, Dialog*) override {
        seen.push_back(*e);
        if (consume) e->key = 0;
    }
    void draw() override { ++draws; }
    std::vector<InputEvent> seen;
    int draws = 0;
    bool consume = false;
};

// A dialog that counts its polls and status calls, as a game screen would see them.
class ScreenLike : public Dialog {
public:
    explicit ScreenLike(Dialog* linked = nullptr) : Dialog(linked) {}
    void poll() override {
        ++polls;
        if (closeInPoll) close(7);
    }
    void setStatusText(const char* text) override {
        if (text) statusSet = 1;
        status.push_back(text ? text : "<clear>");
    }
    int polls = 0;
    bool closeInPoll = false;
    std::vector<std::string> status;
};

class DialogTest : public ToolkitTest {};

TEST_F(DialogTest, FirstPassDrawsTheWholeTreeAndLaterPassesOnlyWhatIsMarked) {
    ScreenLike d;
    Widget** c = d.allocateChildren(1);
    auto* r = new Recorder(&d, Box(10, 10, 20, 20));
    c[0] = r;
    r->flags = 0;   // not marked: the full redraw still reaches it
    d.step();
    EXPECT_EQ(r->draws, 1);
    d.step();
    EXPECT_EQ(r->draws, 1);
    r->markForRedraw();
    d.step();
    EXPECT_EQ(r->draws, 2);
}

TEST_F(DialogTest, EachQueuedPressIsOneEventAndTheKeyCarriesOver) {
    ScreenLike d;
    Widget** c = d.allocateChildren(1);
    auto* r = new Recorder(&d, Box(0, 0, 640, 480));
    c[0] = r;
    d.step();
    r->seen.clear();

    // No press: one event without buttons at the pointer.
    movePointer(100, 120);
    d.step();
    ASSERT_EQ(r->seen.size(), 1u);
    EXPECT_EQ(r->seen[0].buttons, 0);
    EXPECT_EQ(r->seen[0].x, 100);
    EXPECT_EQ(r->seen[0].y, 120);

    // Two presses and a key nobody takes: two events with the same key.
    r->seen.clear();
    ASSERT_TRUE(platform::loadInputScript("click 30 40\nclick 50 60 right\n"));
    platform::advanceVirtualTime(2000);
    key("Up");
    d.step();
    ASSERT_EQ(r->seen.size(), 2u);
    EXPECT_EQ(r->seen[0].buttons, 1);
    EXPECT_EQ(r->seen[0].x, 30);
    EXPECT_EQ(r->seen[1].buttons, 2);
    EXPECT_EQ(r->seen[1].y, 60);
    EXPECT_EQ(r->seen[0].key, 0x8048);   // extended keys arrive whole
    EXPECT_EQ(r->seen[1].key, 0x8048);

    // When the first dispatch consumes the key, the second event carries 0.
    r->seen.clear();
    r->consume = true;
    ASSERT_TRUE(platform::loadInputScript("click 30 40\nclick 50 60\n"));
    platform::advanceVirtualTime(2000);
    key("a");
    d.step();
    ASSERT_EQ(r->seen.size(), 2u);
    EXPECT_EQ(r->seen[0].key, 'a');
    EXPECT_EQ(r->seen[1].key, 0);
}

TEST_F(DialogTest, ClosingSkipsThePollAndShowsTheClosingPointer) {
    ScreenLike d;
    Widget** c = d.allocateChildren(1);
    c[0] = new PushButton(&d, Box(100, 100, 80, 20), 1, 5, "Go", 13, false);
    d.step();
    EXPECT_EQ(d.polls, 1);
    key("Enter");
    d.step();
    EXPECT_TRUE(d.closing());
    EXPECT_EQ(d.result, 5);
    EXPECT_EQ(d.polls, 1);
    EXPECT_EQ(graphicsSystem.mouse->cursorNumber, Dialog::ClosingCursor);
}

TEST_F(DialogTest, TheStatusLineIsClearedWhenNobodySetItThisPass) {
    ScreenLike d;
    d.step();
    EXPECT_EQ(d.status, (std::vector<std::string>{"<clear>"}));
    // A plain dialog does nothing with it.
    Dialog plain;
    plain.step();
    plain.step();
    EXPECT_FALSE(plain.closing());
}

TEST_F(DialogTest, ALinkedChildClosesWithMinusOneWhenItsParentCloses) {
    ScreenLike parent;
    ScreenLike child(&parent);
    child.step();
    EXPECT_EQ(parent.polls, 1);   // the parent's poll runs inside the child's loop
    EXPECT_EQ(child.polls, 1);
    // The parent closes itself in its own poll: the child ends in the same pass.
    parent.closeInPoll = true;
    child.step();
    EXPECT_TRUE(parent.closing());
    EXPECT_TRUE(child.closing());
    EXPECT_EQ(child.result, -1);
    EXPECT_EQ(parent.result, 7);
}

TEST_F(DialogTest, IdleTasksRunOncePerPass) {
    struct Counter : IdleTask {
        int* runs;
        explicit Counter(int* r) : runs(r) {}
        bool run() override { return ++*runs == 3; }
    };
    int runs = 0;
    idleTaskList.add(new Counter(&runs));
    Dialog d;
    for (int i = 0; i < 5; ++i) d.step();
    EXPECT_EQ(runs, 3);   // finished after the third and deleted by the list
}

} // namespace
