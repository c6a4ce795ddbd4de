#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;

TEST(BezierPath, ContainsHonoursTheFillRule) {
    BezierPath ring = BezierPath::rect(Rect(0, 0, 10, 10));
    ring.append(BezierPath::rect(Rect(3, 3, 4, 4))); // same winding direction: non-zero fills the hole
    struct Case {
        Point p;
        bool nonZero, evenOdd;
    };
    const Case cases[] = {
        {{5, 5}, true, false}, {{1, 1}, true, true}, {{11, 5}, false, false}, {{-1, -1}, false, false}};
    for (const Case& c : cases) {
        ring.usesEvenOddFillRule = false;
        EXPECT_EQ(ring.contains(c.p), c.nonZero) << c.p.x << "," << c.p.y;
        ring.usesEvenOddFillRule = true;
        EXPECT_EQ(ring.contains(c.p), c.evenOdd) << c.p.x << "," << c.p.y;
    }
    // Curves count too: the corner of a rounded rect is outside, the middle of an oval inside.
    auto rounded = BezierPath::roundedRect(Rect(0, 0, 20, 20), 8);
    EXPECT_FALSE(rounded.contains({0.5, 0.5}));
    EXPECT_TRUE(rounded.contains({3, 3}));
    auto oval = BezierPath::ovalInRect(Rect(0, 0, 20, 10));
    EXPECT_TRUE(oval.contains({10, 5}));
    EXPECT_FALSE(oval.contains({1, 1}));
    EXPECT_FALSE(BezierPath().contains({0, 0}));
}

TEST(BezierPath, ArcsTurnClockwiseOnScreenInYDownSpace) {
    // Clockwise from 0 to π/2 in y-down space passes below the centre (positive y).
    auto cw = BezierPath::arc({0, 0}, 10, 0, M_PI / 2, true);
    EXPECT_NEAR(cw.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(cw.currentPoint().y, 10, 1e-9);
    Rect b = cw.bounds();
    EXPECT_GE(b.minY(), -1e-9); // stays in the lower-right quadrant
    // Counter-clockwise between the same angles goes the long way round, through negative y.
    auto ccw = BezierPath::arc({0, 0}, 10, 0, M_PI / 2, false);
    EXPECT_LT(ccw.bounds().minY(), -9);
    EXPECT_LT(ccw.bounds().minX(), -9);
    // A full turn, closed, is a circle.
    auto circle = BezierPath::arc({50, 50}, 10, 0, 2 * M_PI, true);
    circle.close();
    EXPECT_TRUE(circle.contains({50, 59}));
    EXPECT_FALSE(circle.contains({50, 61}));
    // A second arc joins the first with a straight line from the current point.
    BezierPath p;
    p.moveTo({0, 0});
    p.addArc({20, 0}, 5, M_PI, 0, true);
    EXPECT_EQ(p.elements()[1].op, BezierPath::Op::Line);
    EXPECT_NEAR(p.elements()[1].p[0].x, 15, 1e-9);
}

TEST(BezierPath, TransformAndPerCornerRadii) {
    auto p = BezierPath::rect(Rect(0, 0, 2, 1));
    p.apply(AffineTransform::translation(5, 5).scaled(2, 2)); // scale first, then move
    EXPECT_EQ(p.bounds(), Rect(5, 5, 4, 2));
    // Radii larger than half the side are clamped; only the chosen corners are rounded.
    auto r = BezierPath::roundedRect(Rect(0, 0, 10, 10), 1u << 0, Size{50, 50});
    EXPECT_FALSE(r.contains({0.5, 0.5})); // top left rounded away
    EXPECT_TRUE(r.contains({9.5, 0.5}));  // top right square
    EXPECT_TRUE(r.contains({9.5, 9.5}));
    EXPECT_TRUE(r.contains({5, 5}));
}

TEST(BezierPath, ClipToEvenOddPathLeavesTheHole) {
    auto ctx = DrawingContext::createImageContext({20, 20});
    BezierPath ring = BezierPath::rect(Rect(0, 0, 20, 20));
    ring.append(BezierPath::ovalInRect(Rect(5, 5, 10, 10)));
    ring.usesEvenOddFillRule = true;
    ctx->clipToPath(ring);
    ctx->setFillColor(Color(1, 0, 0));
    ctx->fillRect(Rect(0, 0, 20, 20));
    auto img = ctx->makeImage();
    EXPECT_EQ(img->pixelAt(10, 10)[3], 0);
    EXPECT_EQ(img->pixelAt(1, 1)[3], 255);
}
