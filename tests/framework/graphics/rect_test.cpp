/*
 * Checks intersectBoxes on overlapping, contained, edge-sharing and separate boxes, and checks the
 * right and bottom that setRect derives and that a copy carries. It also checks clipTarget and
 * clipSource, which cut a target point and source box to the rect and return 0 when something is
 * left and -1 when nothing is.
 */
#include "framework/graphics/rect.h"

#include <gtest/gtest.h>

TEST(IntersectBoxes, OverlapTouchAndApart) {
    struct Case {
        Box a, b, expected;
    } cases[] = {
        {Box(0, 0, 10, 10), Box(5, 3, 10, 10), Box(5, 3, 5, 7)},
        {Box(5, 3, 10, 10), Box(0, 0, 10, 10), Box(5, 3, 5, 7)},
        {Box(0, 0, 10, 10), Box(2, 2, 3, 3), Box(2, 2, 3, 3)},
        {Box(0, 0, 10, 10), Box(10, 0, 5, 5), Box(0, 0, 0, 0)},   // shares an edge only
        {Box(0, 0, 10, 10), Box(0, 10, 5, 5), Box(0, 0, 0, 0)},
        {Box(0, 0, 10, 10), Box(-20, -20, 5, 5), Box(0, 0, 0, 0)},
    };
    // Boxes that only touch, or lie apart, give Box(0, 0, 0, 0), so any empty result compares
    // equal.
    for (const Case& c : cases) EXPECT_EQ(intersectBoxes(c.a, c.b), c.expected);
}

TEST(Rect, SetRectKeepsRightAndBottom) {
    Rect r;
    r.setRect(3, 4, 10, 20);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 24);
    Rect copy = r;
    EXPECT_EQ(copy.right, 13);
    EXPECT_EQ(copy.h, 20);
}

TEST(Rect, ClipTargetCutsAllFourSides) {
    Rect r;
    r.setRect(10, 10, 100, 50);
    Point p(5, 8);
    Box s(0, 0, 200, 100);
    // Target (5, 8) lies 5 left of and 2 above the rect at (10, 10). The point moves to (10, 10),
    // the box start moves by the same (5, 2), and the size is cut to the rect's 100 x 50.
    ASSERT_EQ(r.clipTarget(p, s), 0);
    EXPECT_EQ(p, Point(10, 10));
    EXPECT_EQ(s, Box(5, 2, 100, 50));

    Point away(200, 10);
    Box s2(0, 0, 5, 5);
    EXPECT_EQ(r.clipTarget(away, s2), -1);
    Point left(-10, 10);
    Box s3(0, 0, 20, 5);   // exactly reaches the left edge
    // -10 + 20 = 10 ends right at the rect's left edge, so no column overlaps.
    EXPECT_EQ(r.clipTarget(left, s3), -1);
}

TEST(Rect, ClipSourceMovesTargetWithLeftAndTopCuts) {
    Rect r;
    r.setRect(0, 0, 50, 40);
    Point p(100, 100);
    Box s(-5, -7, 60, 60);
    // Cutting the box start from (-5, -7) to (0, 0) moves the target by the same 5 and 7. The size
    // is cut to the rect's 50 x 40.
    ASSERT_EQ(r.clipSource(p, s), 0);
    EXPECT_EQ(p, Point(105, 107));
    EXPECT_EQ(s, Box(0, 0, 50, 40));
    Box outside(60, 0, 10, 10);
    EXPECT_EQ(r.clipSource(p, outside), -1);
}
