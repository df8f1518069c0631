// The clock of the realism, orders and battle screens: a clock face with the sky of the hour,
// the date, and hour, minute and optional second hands.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"
#include "shell/screens/calendar_date.h"

class Viewport;


constexpr int ClockWidth = 129;
constexpr int ClockHeight = 107;

class ClockWidget : public Widget {
public:
    CalendarDate* date;   // not owned; read at every draw
    uint8_t showSeconds;

    // Marked for redraw; whoever changes the date marks it again.
    ClockWidget(Widget* owner, Point topLeft, CalendarDate* date, bool showSeconds);

    void draw() override;
    // Marks it for redraw only when the date would move its hands, sky or date line: a clock
    // stepped many times a minute is drawn once a minute.
    void markIfMoved();

private:
    // What the last draw showed.
    struct Shown {
        uint16_t dayOfMonth, year;
        uint8_t hour, minute, second;
        char monthAbbreviation[5];
        bool operator==(const Shown&) const = default;
    };
    Shown shownNow() const;
    Shown shown_{};
    bool drawn_ = false;
};

// The sky picture of an hour, from gamesprite::ClockSky on: day for 9 to 14, evening for 15
// to 20, night for 21 to 2, dawn for 3 to 8.
int clockSkySprite(int hour);

// Angles of the hands, 65,536 a turn, 0 up, clockwise.
uint16_t hourHandAngle(int hour, int minute);
uint16_t minuteHandAngle(int minute);
uint16_t secondHandAngle(int second);

// A three-pixel hand from the centre to length n with a tail of m behind it, lighter
// (colour + 1) below and right, darker (colour - 1) above and left.
void drawClockHand(Viewport& viewport, Point centre, uint16_t angle, int length, int tail, uint8_t colour);
