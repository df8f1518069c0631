// Small geometry records shared by every drawing routine, and the clipping of copies.
#pragma once
#include <cstdint>

struct Point {
    int16_t x = 0;
    int16_t y = 0;
    Point() = default;
    Point(int x_, int y_) : x(int16_t(x_)), y(int16_t(y_)) {}
    bool operator==(const Point&) const = default;
};

// A plain rectangle. In copies a source box of width 0 stands for the whole source image.
struct Box {
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    Box() = default;
    Box(int x_, int y_, int w_, int h_) : x(int16_t(x_)), y(int16_t(y_)), w(int16_t(w_)), h(int16_t(h_)) {}
    int width() const { return w; }
    int height() const { return h; }
    bool operator==(const Box&) const = default;
};

// The box the two share; 0, 0, 0, 0 when they do not overlap (touching edges do not).
Box intersectBoxes(const Box& a, const Box& b);

class Rect {
public:
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    Rect() = default;
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;
    virtual ~Rect() = default;

    virtual void setRect(int x, int y, int w, int h);

    // Clips a copy of source part s to destination point p (in this rect's coordinates)
    // against this rect. 0, or -1 when nothing is left.
    int clipTarget(Point& p, Box& s) const;
    // Clips source part s against this rect (the source image's own), moving p with any cut
    // at the left or top. 0, or -1 when nothing is left.
    int clipSource(Point& p, Box& s) const;
};
