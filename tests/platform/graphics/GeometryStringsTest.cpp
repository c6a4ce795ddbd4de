/*
 * Pins the text form of numbers, points, sizes, rectangles, transforms and insets, and how it is
 * read back. Exact strings are checked first, then writer and reader are joined to show that no
 * value changes on the way, and last the readers get damaged text. They report no error: whatever
 * cannot be read becomes zero.
 */
#include "platform/graphics/GeometryStrings.h"

#include <gtest/gtest.h>

using namespace platform::graphics;

TEST(GeometryStrings, WritesShortestExactNumbers) {
    // Shortest means the fewest digits that still read back as the same double: 0.1 needs one, 1.0
    // / 3 needs sixteen.
    const std::pair<double, const char*> cases[] = {
        {100, "100"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0, "0"},
        {1e-7, "1e-07"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
    };
    for (auto& [v, text] : cases)
        EXPECT_EQ(GeometryStrings::fromNumber(v), text);
    EXPECT_EQ(GeometryStrings::fromRect(Rect(0, -2.5, 100, 200)), "{{0, -2.5}, {100, 200}}");
    EXPECT_EQ(GeometryStrings::fromSize({320, 480}), "{320, 480}");
    EXPECT_EQ(GeometryStrings::fromPoint({-1, 0.25}), "{-1, 0.25}");
    EXPECT_EQ(GeometryStrings::fromTransform({1, 0, 0, 1, 10, -20}), "[1, 0, 0, 1, 10, -20]");
    EXPECT_EQ(GeometryStrings::fromEdgeInsets({1, 2, 3, 4}), "{1, 2, 3, 4}");
}

TEST(GeometryStrings, RoundTripsExactly) {
    const double values[] = {
        0, -0.0, 1, -1, 0.1, -3.25, 1e-7, -1e-300, 123456789.123456789, 1.0 / 3, 2.5e21, 0.7071067811865476};
    // Twelve values against three give 36 rounds, with negative widths and heights among them,
    // which must come back unchanged.
    for (double a : values)
        for (double b : {0.3, -7.0, 1e-9}) {
            Rect r(a, b, -a, b * 3);
            EXPECT_EQ(GeometryStrings::rectFrom(GeometryStrings::fromRect(r)), r)
                << GeometryStrings::fromRect(r);
            // The products add long fractions: 0.1 * 7 is 0.7000000000000001 as a double.
            AffineTransform t{a, b, -b, a, a * 7, -b};
            EXPECT_EQ(GeometryStrings::transformFrom(GeometryStrings::fromTransform(t)), t);
            Point p{a, b};
            EXPECT_EQ(GeometryStrings::pointFrom(GeometryStrings::fromPoint(p)), p);
            Size s{b, a};
            EXPECT_EQ(GeometryStrings::sizeFrom(GeometryStrings::fromSize(s)), s);
        }
}

TEST(GeometryStrings, ReadersAreLenient) {
    EXPECT_EQ(GeometryStrings::rectFrom("garbage"), Rect());
    EXPECT_EQ(GeometryStrings::rectFrom(""), Rect());
    EXPECT_EQ(GeometryStrings::rectFrom("{{1,2},{3,4}}"), Rect(1, 2, 3, 4));
    EXPECT_EQ(GeometryStrings::rectFrom("{{1, 2}, {3"), Rect(1, 2, 3, 0)); // missing values read as zero
    EXPECT_EQ(GeometryStrings::pointFrom("{.5, -.25}"), (Point{0.5, -0.25}));
    EXPECT_EQ(GeometryStrings::sizeFrom("{1e999, 2}"), (Size{0, 2}));     // out of range reads as zero
    EXPECT_EQ(GeometryStrings::pointFrom("{-inf, -nan}"), (Point{0, 0})); // so does what is not finite
    // Numbers fill the fields in order, so the two translation values are left at zero.
    EXPECT_EQ(GeometryStrings::transformFrom("[2, 0, 0, 2]"), (AffineTransform{2, 0, 0, 2, 0, 0}));
    // Unreadable text gives the all-zero transform, not the identity, so a caller cannot take the
    // result for "no change".
    EXPECT_EQ(GeometryStrings::transformFrom("nonsense"), (AffineTransform{0, 0, 0, 0, 0, 0}));
}
