#include "shell/screens/clock_widget.h"

#include <cstring>

#include "framework/core/fixed_trig.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"
#include "framework/graphics/viewport.h"
#include "shell/options/game_options.h"
#include "data/art/game.h"

namespace {

const Point ClockCentre(65, 63);
const Point SkyHotSpotAt(65, 60);
const Box DateBox(43, 66, 45, 6);
constexpr uint8_t ClockInk = 240;

struct Hand {
    int length;
    int tail;
    uint8_t colour;
};
constexpr Hand HourHand{26, 6, 254};
constexpr Hand MinuteHand{31, 8, 252};
constexpr Hand SecondHand{33, 10, 250};

} // namespace

int clockSkySprite(int hour) { return gamesprite::ClockSky + ((hour + 15) % 24) / 6; }

uint16_t hourHandAngle(int hour, int minute) { return uint16_t(((hour % 12) * 60 + minute) * 65536 / 720); }
uint16_t minuteHandAngle(int minute) { return uint16_t(minute * 65536 / 60); }
uint16_t secondHandAngle(int second) { return uint16_t(second * 65536 / 60); }

void drawClockHand(Viewport& v, Point p, uint16_t angle, int length, int tail, uint8_t c) {
    Point tip(p.x + fixedSin(length, angle), p.y - fixedCos(length, angle));
    Point end(p.x - fixedSin(tail, angle), p.y + fixedCos(tail, angle));
    const uint8_t lighter = uint8_t(c + 1);
    const uint8_t darker = uint8_t(c - 1);
    // Lighter below and right, darker above and left: the hand seems lit from the lower right.
    const Point starts[4] = {Point(p.x, p.y + 1), Point(p.x, p.y - 1), Point(p.x + 1, p.y), Point(p.x - 1, p.y)};
    const uint8_t shades[4] = {lighter, darker, lighter, darker};
    for (Point to : {tip, end})
        for (int i = 0; i < 4; ++i) v.line(starts[i], to, shades[i]);
    v.line(p, tip, c);
    v.line(p, end, c);
}

ClockWidget::ClockWidget(Widget* owner, Point topLeft, CalendarDate* date_, bool showSeconds_)
    : Widget(owner, Box(topLeft.x, topLeft.y, ClockWidth, ClockHeight), 0, 0),
      date(date_),
      showSeconds(showSeconds_ ? 1 : 0) {}

ClockWidget::Shown ClockWidget::shownNow() const {
    Shown s{};
    if (!date) return s;
    s.dayOfMonth = date->dayOfMonth;
    s.year = date->year;
    s.hour = date->hour;
    s.minute = date->minute;
    s.second = showSeconds ? date->second : 0;
    std::memcpy(s.monthAbbreviation, date->monthAbbreviation, sizeof s.monthAbbreviation);
    return s;
}

void ClockWidget::markIfMoved() {
    if (!drawn_ || !(shownNow() == shown_)) markForRedraw();
}

void ClockWidget::draw() {
    Viewport v = screenViewport();
    if (!v.image) return;
    shown_ = shownNow();
    drawn_ = true;
    SpriteLibrary* sprites = gameOptions ? gameOptions->gameSprites : nullptr;
    if (sprites) sprites->draw(v, Point(0, 0), gamesprite::ClockFace);
    if (date) {
        if (sprites) sprites->drawAtHotSpot(v, SkyHotSpotAt, clockSkySprite(date->hour % 24));

        drawClockHand(v, ClockCentre, hourHandAngle(date->hour, date->minute), HourHand.length, HourHand.tail,
                      HourHand.colour);
        drawClockHand(v, ClockCentre, minuteHandAngle(date->minute), MinuteHand.length, MinuteHand.tail,
                      MinuteHand.colour);
        if (showSeconds)
            drawClockHand(v, ClockCentre, secondHandAngle(date->second), SecondHand.length, SecondHand.tail,
                          SecondHand.colour);

        // The date goes on last: from evening to morning the hands cross its plate, and under
        // them the day could not be read.
        Point at = absolutePosition();
        Viewport dateView(v.image, Box(at.x + DateBox.x, at.y + DateBox.y, DateBox.w, DateBox.h));
        TextStyle style(&dateView, 0);
        style.colour = ClockInk;
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
        style.print("%d %s %02d", int(date->dayOfMonth), date->monthAbbreviation, int(date->year % 100));
    }
    v.putPixel(ClockCentre, ClockInk);
    invalidate();
}
