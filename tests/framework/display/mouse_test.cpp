#include "framework/display/mouse.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/core/error.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/devices/mouse_driver.h"
#include "tests/framework/display_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"
#include "data/art/mice.h"

namespace {

class MouseTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        writeMice();
        mice_ = new SpriteLibrary("art\\mice");
        screen_ = new Screen();
        screen_->image->clear(1);
        screen_->update();
        mouse_ = new Mouse(screen_, mice_);
        screen_->mouse = mouse_;
    }
    void TearDown() override {
        delete mouse_;
        delete screen_;
        delete mice_;
        DisplayTest::TearDown();
    }

    // Press and release a button, as many times as asked, all before the next pass.
    static void clicks(int n, uint16_t button = 1) {
        for (int i = 0; i < n; ++i) {
            platform::mouseHostButtons(button);
            platform::mouseHostButtons(0);
        }
        platform::yield();
    }

    SpriteLibrary* mice_ = nullptr;
    Screen* screen_ = nullptr;
    Mouse* mouse_ = nullptr;
};

} // namespace

TEST_F(MouseTest, SetUpCentresAndShowsTheBusyPointer) {
    EXPECT_EQ(activeMouse, mouse_);
    EXPECT_EQ(mouse_->cursorNumber, mousepointer::Busy);
    EXPECT_EQ(mouse_->position, Point(320, 240));
    EXPECT_EQ(mouse_->drawPosition, Point(319, 238));
    EXPECT_EQ(mouse_->hideCount, 0);
    EXPECT_EQ(mouse_->busyCount, 0);
    EXPECT_EQ(mouse_->ready, 1);
    EXPECT_EQ(displayPixel(319, 238), 204);
    EXPECT_EQ(displayPixel(326, 238), 1);   // transparent pixel
    EXPECT_EQ(mice_->useCount(mousepointer::Busy), 1);
    // The driver was fitted to the screen: the hand stops at its edges.
    platform::mouseHostMove(2000, -50);
    platform::yield();
    EXPECT_EQ(mouse_->position, Point(639, 0));
}

TEST_F(MouseTest, HideShowAndBusyCountsDeferThePointer) {
    mouse_->hideCursor();
    mouse_->hideCursor();
    EXPECT_EQ(mouse_->hideCount, 2);
    EXPECT_EQ(mouse_->busyCount, 2);
    EXPECT_EQ(displayPixel(319, 238), 1);   // background back on the display

    // The hand moves while the main code is busy: only the raw position follows.
    platform::mouseHostMove(50, 60);
    platform::yield();
    EXPECT_EQ(mouse_->position, Point(320, 240));
    EXPECT_EQ(Point(mouse_->rawX, mouse_->rawY), Point(50, 60));

    mouse_->showCursor();   // still hidden once
    EXPECT_EQ(displayPixel(49, 58), 1);
    EXPECT_EQ(mouse_->position, Point(320, 240));
    mouse_->showCursor();   // shown, and it catches up with the hand
    EXPECT_EQ(mouse_->hideCount, 0);
    EXPECT_EQ(mouse_->busyCount, 0);
    EXPECT_EQ(mouse_->position, Point(50, 60));
    EXPECT_EQ(displayPixel(49, 58), 204);
    EXPECT_EQ(displayPixel(319, 238), 1);

    // An unmatched show neither wraps the counts nor stops the pointer.
    mouse_->showCursor();
    EXPECT_EQ(mouse_->hideCount, 0);
    EXPECT_EQ(mouse_->busyCount, 0);
    platform::mouseHostMove(70, 60);
    platform::yield();
    EXPECT_EQ(displayPixel(69, 58), 204);
    EXPECT_EQ(displayPixel(49, 58), 1);

    mouse_->moveTo(Point(400, 300));
    EXPECT_EQ(mouse_->position, Point(400, 300));
    EXPECT_EQ(displayPixel(399, 298), 204);
    EXPECT_EQ(displayPixel(69, 58), 1);
    // The driver was told: a small move of the hand goes on from there.
    platform::mouseHostMove(405, 300);
    platform::yield();
    EXPECT_EQ(mouse_->position, Point(405, 300));
}

TEST_F(MouseTest, QueueKeepsFourteenPressesWithTheirPositions) {
    platform::mouseHostMove(10, 20);
    clicks(15);
    int queued = 0;
    while (MouseEvent* e = mouse_->pollEvent()) {
        EXPECT_EQ(e->buttons, 1);
        EXPECT_EQ(Point(e->x, e->y), Point(10, 20));
        ++queued;
    }
    EXPECT_EQ(queued, 14);

    // Holding the left button and pressing the right one: one event with buttons 2.
    platform::mouseHostButtons(1);
    platform::yield();
    mouse_->flushEvents();
    platform::mouseHostButtons(3);
    platform::mouseHostButtons(1);
    platform::mouseHostButtons(0);
    platform::yield();
    MouseEvent* e = mouse_->pollEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->buttons, 2);
    EXPECT_EQ(mouse_->pollEvent(), nullptr);

    // A popped event stays valid through the next pop and the pushes after it.
    clicks(2);
    MouseEvent* first = mouse_->pollEvent();
    ASSERT_NE(first, nullptr);
    MouseEvent copy = *first;
    mouse_->pollEvent();
    clicks(20);
    EXPECT_EQ(first->buttons, copy.buttons);
    EXPECT_EQ(first->x, copy.x);
}

TEST_F(MouseTest, PressDuringACopyKeepsItsPositionAndThePointerWaits) {
    // The copy raises the busy count; a press arriving meanwhile (here: while busy) is queued
    // where it happened, and the pointer follows only when the count falls back.
    mouse_->hideCursor();
    platform::mouseHostMove(200, 100);
    platform::mouseHostButtons(2);
    platform::yield();
    EXPECT_EQ(mouse_->position, Point(320, 240));
    MouseEvent* e = mouse_->pollEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->buttons, 2);
    EXPECT_EQ(Point(e->x, e->y), Point(200, 100));
    mouse_->showCursor();
    EXPECT_EQ(mouse_->position, Point(200, 100));

    // waitEvent lets time pass until a press comes.
    ASSERT_TRUE(platform::loadInputScript("wait 50\nclick 30 40\n"));
    e = mouse_->waitEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Point(e->x, e->y), Point(30, 40));
}

TEST_F(MouseTest, SetCursorSwapsShapeAndReleasesTheOldOneOnce) {
    mouse_->setCursor(mousepointer::Busy);
    EXPECT_EQ(mice_->useCount(mousepointer::Busy), 1);
    mouse_->setCursor(mousepointer::ZoomPick);
    EXPECT_EQ(mice_->useCount(mousepointer::Busy), 0);
    EXPECT_EQ(mice_->useCount(mousepointer::ZoomPick), 1);
    EXPECT_EQ(mouse_->cursorNumber, mousepointer::ZoomPick);
    EXPECT_EQ(mouse_->savedBackground->width, 6);
    EXPECT_EQ(mouse_->busyCount, 0);
    EXPECT_EQ(mouse_->hideCount, 0);
    // The zoom pick is the fixture's shape 2, 6 x 6 in colour 202; the busy pointer's larger
    // footprint is cleaned away.
    EXPECT_EQ(displayPixel(319, 238), 202);
    EXPECT_EQ(displayPixel(325, 243), 1);
    EXPECT_EQ(displayPixel(325, 239), 1);
    mouse_->setCursor(mousepointer::ZoomPick);
    EXPECT_EQ(mice_->useCount(mousepointer::ZoomPick), 1);
}

TEST_F(MouseTest, DestructionTakesThePointerOffAndResetsTheDriver) {
    delete mouse_;
    mouse_ = nullptr;
    screen_->mouse = nullptr;
    EXPECT_EQ(activeMouse, nullptr);
    EXPECT_EQ(displayPixel(319, 238), 1);
    EXPECT_EQ(mice_->useCount(mousepointer::Busy), 0);
    platform::mouseHostButtons(1);
    platform::yield();   // no routine left to call
}

TEST_F(MouseTest, WithoutADriverConstructionThrowsText200) {
    platform::mouseSetPresent(false);
    auto errorText = [&] {
        try {
            Mouse m(screen_, mice_);
        } catch (const Error& e) {
            return std::string(e.message());
        }
        return std::string("no error");
    };
    // Without the text the player still learns what is missing.
    EXPECT_EQ(errorText(), "No mouse driver was found.");
    EXPECT_EQ(mice_->useCount(mousepointer::Busy), 1);   // only the live mouse holds it

    ASSERT_TRUE(writeHostFile("dbdata/language.ENG",
                                   buildLanguageFile({{texts::NoMouseDriver, "Kein Maustreiber %s"}})));
    resetLanguageForTest();
    EXPECT_EQ(errorText(), "Kein Maustreiber %s");
}

TEST_F(MouseTest, AHiddenPointerIsNotComposedIntoCopies) {
    mouse_->hideCursor();
    screen_->image->clear(3);
    screen_->invalidateAll();
    screen_->update();
    EXPECT_EQ(displayPixel(320, 240), 3);   // no pointer while hidden
    EXPECT_EQ(mouse_->busyCount, 1);
    mouse_->showCursor();
    EXPECT_EQ(displayPixel(320, 240), 204);
    // What the pointer leaves behind when it moves is the picture, not an old pointer.
    mouse_->moveTo(Point(10, 10));
    EXPECT_EQ(displayPixel(320, 240), 3);
    EXPECT_EQ(displayPixel(319, 238), 3);
}
