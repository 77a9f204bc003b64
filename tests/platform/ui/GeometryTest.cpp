/*
 * Pins down the arithmetic of the rectangle helpers and affine transforms with worked values.
 * Rectangles are given as x, y, width and height. Results of rotation are compared with a
 * tolerance, since the sine and cosine are not exact.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Geometry.h"

using namespace ui;

namespace {

using uitest::expectNear;

TEST(Geometry, RectHelpers) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(RectGetMinX(r), 10);
    EXPECT_EQ(RectGetMidX(r), 25);
    EXPECT_EQ(RectGetMaxX(r), 40);
    EXPECT_EQ(RectGetMinY(r), 20);
    EXPECT_EQ(RectGetMidY(r), 40);
    EXPECT_EQ(RectGetMaxY(r), 60);
    // A negative size reaches back from the origin: 10 with -5 covers 5 to 10, so the standard
    // form starts at 5.
    EXPECT_EQ(RectStandardize(Rect(10, 10, -5, -5)), Rect(5, 5, 5, 5));
    EXPECT_EQ(RectGetMaxX(Rect(10, 10, -5, 5)), 10);
    EXPECT_TRUE(RectContainsPoint(r, {10, 20}));
    EXPECT_FALSE(RectContainsPoint(r, {40, 20}));  // the far edge is outside
    EXPECT_EQ(RectInset(r, 5, 5), Rect(15, 25, 20, 30));
    // Taking 20 from both sides of a width of 30 would leave -10, which gives the null rectangle.
    EXPECT_TRUE(RectIsNull(RectInset(r, 20, 0)));
    EXPECT_EQ(RectOffset(r, 1, 2), Rect(11, 22, 30, 40));
    // The insets are top, left, bottom, right: x 10 + 2, y 20 + 1, width 30 - 2 - 4, height 40 - 1
    // - 3.
    EXPECT_EQ(EdgeInsetsInsetRect(r, {1, 2, 3, 4}), Rect(12, 21, 24, 36));
    EXPECT_EQ(RectIntegral(Rect(0.5, 0.5, 1, 1)), Rect(0, 0, 2, 2));
}

TEST(Geometry, IntersectionAndUnion) {
    struct Case {
        Rect a, b, intersection;
        bool intersects;
    } cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(5, 5, 5, 5), true},
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(10, 0, 0, 10), false},  // touching edges
        {Rect(0, 0, 10, 10), Rect(2, 2, 2, 2), Rect(2, 2, 2, 2), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectIntersection(c.a, c.b), c.intersection);
        EXPECT_EQ(RectIntersectsRect(c.a, c.b), c.intersects);
    }
    // Rectangles apart from each other give null, unlike touching ones, which give a real
    // rectangle of zero width.
    EXPECT_TRUE(RectIsNull(RectIntersection(Rect(0, 0, 1, 1), Rect(5, 5, 1, 1))));
    EXPECT_EQ(RectUnion(Rect(0, 0, 1, 1), Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
    EXPECT_EQ(RectUnion(RectNull(), Rect(5, 5, 1, 1)), Rect(5, 5, 1, 1));
}

TEST(Geometry, DivideTakesSliceFromEdge) {
    Rect slice, rest;
    RectDivide(Rect(0, 0, 100, 50), &slice, &rest, 30, RectEdge::MaxX);
    EXPECT_EQ(slice, Rect(70, 0, 30, 50));
    EXPECT_EQ(rest, Rect(0, 0, 70, 50));
    // A slice of 80 from a height of 50 is cut to 50; the rest keeps its place at y 50 with no
    // height.
    RectDivide(Rect(0, 0, 100, 50), &slice, &rest, 80, RectEdge::MinY);
    EXPECT_EQ(slice, Rect(0, 0, 100, 50));
    EXPECT_EQ(rest, Rect(0, 50, 100, 0));
}

TEST(Geometry, TransformsComposeInThePlatformOrder) {
    // Scale then translate: the translation is scaled too.
    auto t = AffineTransform::makeScale(2, 2).translate(10, 0);
    expectNear(PointApplyAffineTransform({0, 0}, t), {20, 0});
    // Concat: first, then second.
    auto c = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(10, 0));
    expectNear(PointApplyAffineTransform({0, 0}, c), {10, 0});
    expectNear(PointApplyAffineTransform({1, 1}, c), {12, 2});
    // A quarter turn takes x to y (y down on screen: clockwise).
    auto r = AffineTransform::makeRotation(M_PI / 2);
    expectNear(PointApplyAffineTransform({1, 0}, r), {0, 1});
    auto inv = c.invert();
    // {3, 4} goes to {16, 8} and must come back.
    expectNear(PointApplyAffineTransform(PointApplyAffineTransform({3, 4}, c), inv), {3, 4});
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(r.isIdentity());
    auto box = RectApplyAffineTransform(Rect(0, 0, 10, 20), r);
    EXPECT_NEAR(box.size.width, 20, 1e-9);
    EXPECT_NEAR(box.size.height, 10, 1e-9);
}

}  // namespace
