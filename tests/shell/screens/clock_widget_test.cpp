#include "shell/screens/clock_widget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/graphics/font.h"
#include "tests/shell/panels_fixture.h"

using namespace panels_test;

namespace {

const Point ClockAt(129, 372);
const Point Centre(ClockAt.x + 65, ClockAt.y + 63);

class ClockWidgetTest : public PanelsTest {
protected:
    void drawAt(int hour, int minute, int second = 0, bool seconds = false) {
        date_.dayOfMonth = 12;
        date_.month = 3;
        date_.year = 1861;
        date_.hour = uint8_t(hour);
        date_.minute = uint8_t(minute);
        date_.second = uint8_t(second);
        date_.setMonthAbbreviation();
        Dialog screen;
        Widget** c = screen.allocateChildren(1);
        c[0] = new ClockWidget(&screen, ClockAt, &date_, seconds);
        screen.drawNow();
    }
    static uint8_t at(int dx, int dy) { return pixel(Centre.x + dx, Centre.y + dy); }

    CalendarDate date_;
};

// The four skies, in their order in "art\\game".
constexpr int Day = gamesprite::ClockSky, Evening = Day + 1, Night = Day + 2, Dawn = Day + 3;

struct SkyCase {
    int hour;
    int sprite;
};

class ClockSkyTest : public ClockWidgetTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(ClockSkyTest, TheSkyFollowsTheHour) {
    SkyCase c = GetParam();
    EXPECT_EQ(clockSkySprite(c.hour), c.sprite);
    drawAt(c.hour, 0);
    // The 20 x 10 sky hangs from its hot spot (10, 5) at (65, 60).
    const uint8_t sky = uint8_t(SkyInk + c.sprite - gamesprite::ClockSky);
    EXPECT_EQ(pixel(ClockAt.x + 55, ClockAt.y + 55), sky);
    EXPECT_EQ(pixel(ClockAt.x + 74, ClockAt.y + 55), sky);
    EXPECT_EQ(pixel(ClockAt.x + 54, ClockAt.y + 55), FaceInk);
    EXPECT_EQ(pixel(ClockAt.x + 55, ClockAt.y + 54), FaceInk);
    EXPECT_EQ(pixel(ClockAt.x + 75, ClockAt.y + 55), FaceInk);
}

INSTANTIATE_TEST_SUITE_P(Hours, ClockSkyTest,
                         ::testing::Values(SkyCase{9, Day}, SkyCase{14, Day}, SkyCase{15, Evening},
                                           SkyCase{20, Evening}, SkyCase{21, Night}, SkyCase{0, Night},
                                           SkyCase{2, Night}, SkyCase{3, Dawn}, SkyCase{8, Dawn}));

TEST_F(ClockWidgetTest, HandAnglesAreIntegerFractionsOfATurn) {
    EXPECT_EQ(hourHandAngle(15, 0), 16384);
    EXPECT_EQ(hourHandAngle(0, 0), 0);
    EXPECT_EQ(hourHandAngle(8, 59), 539 * 65536 / 720);
    EXPECT_EQ(minuteHandAngle(59), 59 * 65536 / 60);
    EXPECT_EQ(secondHandAngle(15), 16384);
}

TEST_F(ClockWidgetTest, AtThreeInTheAfternoonTheHourHandPointsRight) {
    drawAt(15, 0);
    // Centre line in 254 out to the tip at 26, lighter below, darker above, tail of 6 left.
    // Next to the pin the minute hand's sides (253 right, 251 left) lie over it.
    EXPECT_EQ(at(1, 0), 253);
    EXPECT_EQ(at(-1, 0), 251);
    for (int dx = 2; dx <= 26; ++dx) ASSERT_EQ(at(dx, 0), 254) << dx;
    for (int dx = 3; dx <= 10; ++dx) {
        ASSERT_EQ(at(dx, 1), 255) << dx;
        ASSERT_EQ(at(dx, -1), 253) << dx;
    }
    EXPECT_NE(at(27, 0), 254);
    for (int dx = 2; dx <= 6; ++dx) ASSERT_EQ(at(-dx, 0), 254) << dx;
    EXPECT_NE(at(-7, 0), 254);
    // The minute hand straight up to 31, over the hour hand; the pin in 240.
    for (int dy = 1; dy <= 31; ++dy) ASSERT_EQ(at(0, -dy), 252) << dy;
    EXPECT_EQ(at(0, 0), 240);
}

TEST_F(ClockWidgetTest, AtMidnightBothHandsPointUpAndSecondsShowOnlyWhenAsked) {
    drawAt(0, 0, 15, false);
    for (int dy = 1; dy <= 31; ++dy) ASSERT_EQ(at(0, -dy), 252) << dy;
    for (int dy = 1; dy <= 8; ++dy) ASSERT_EQ(at(0, dy), 252) << dy;
    EXPECT_EQ(at(0, -32), FaceInk);
    EXPECT_NE(at(20, 0), 250);

    drawAt(0, 0, 15, true);
    for (int dx = 1; dx <= 33; ++dx) ASSERT_EQ(at(dx, 0), 250) << dx;
    for (int dx = 1; dx <= 10; ++dx) ASSERT_EQ(at(-dx, 0), 250) << dx;
}

TEST_F(ClockWidgetTest, TheDateIsDayAbbreviationAndTwoDigitYear) {
    // At 9:15 no hand crosses the date box below the pin.
    drawAt(9, 15);
    EXPECT_STREQ(date_.monthAbbreviation, "Apr.");
    // What "12 Apr. 61" looks like in the date box, drawn on its own.
    Image expected(45, 6);
    memset(expected.pixels, FaceInk, 45 * 6);
    Viewport v(&expected, Box(0, 0, 45, 6));
    TextStyle style(&v, 0);
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.drawText("12 Apr. 61");
    int inked = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 45; ++x) {
            ASSERT_EQ(pixel(ClockAt.x + 43 + x, ClockAt.y + 66 + y), expected.pixels[y * 45 + x]) << x << "," << y;
            inked += expected.pixels[y * 45 + x] == 240;
        }
    EXPECT_GT(inked, 0);
}

// At night the hands sweep across the date plate: the date is drawn over them, so every
// inked pixel of the line is still the ink, wherever a hand lies.
TEST_F(ClockWidgetTest, TheDateStaysReadableUnderTheHands) {
    Image expected(45, 6);
    memset(expected.pixels, FaceInk, 45 * 6);
    Viewport v(&expected, Box(0, 0, 45, 6));
    TextStyle style(&v, 0);
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    style.drawText("12 Apr. 61");
    const struct {
        int hour, minute;
    } times[] = {{20, 0}, {4, 0}, {6, 30}, {7, 35}};
    for (auto t : times) {
        drawAt(t.hour, t.minute, 45, true);
        int crossed = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 45; ++x) {
                const uint8_t shown = pixel(ClockAt.x + 43 + x, ClockAt.y + 66 + y);
                if (expected.pixels[y * 45 + x] == 240) ASSERT_EQ(shown, 240) << t.hour << ":" << t.minute << " " << x;
                else crossed += shown != FaceInk;
            }
        EXPECT_GT(crossed, 0) << t.hour << ":" << t.minute << ": a hand crosses the plate";
    }
}

// Stepped on, the clock is marked for redraw only when a hand, the sky or the date line would
// move; the seconds count only on a clock that shows them.
TEST_F(ClockWidgetTest, ItIsMarkedAgainOnlyWhenWhatItShowsMoves) {
    struct Step {
        const char* what;
        std::function<void(CalendarDate&)> change;
        bool marked, markedWithSeconds;
    };
    const Step steps[] = {
        {"nothing", [](CalendarDate&) {}, false, false},
        {"a second", [](CalendarDate& d) { d.second = 7; }, false, true},
        {"the hundredths", [](CalendarDate& d) { d.timeOfDay += 3; }, false, false},
        {"a minute", [](CalendarDate& d) { d.minute = 16; }, true, true},
        {"an hour", [](CalendarDate& d) { d.hour = 10; }, true, true},
        {"a day", [](CalendarDate& d) { d.dayOfMonth = 13; }, true, true},
        {"a month", [](CalendarDate& d) { d.month = 4; d.setMonthAbbreviation(); }, true, true},
        {"a year", [](CalendarDate& d) { d.year = 1862; }, true, true},
    };
    for (bool seconds : {false, true})
        for (const Step& step : steps) {
            drawAt(9, 15, 0, seconds);
            Dialog screen;
            Widget** c = screen.allocateChildren(1);
            auto* clock = new ClockWidget(&screen, ClockAt, &date_, seconds);
            c[0] = clock;
            clock->markIfMoved();
            EXPECT_TRUE(clock->needsRedraw()) << "never drawn";
            screen.drawNow();
            clock->flags = 0;
            step.change(date_);
            clock->markIfMoved();
            EXPECT_EQ(clock->needsRedraw(), seconds ? step.markedWithSeconds : step.marked) << step.what << seconds;
        }
}

} // namespace
