/*
 * Checks the arithmetic behind the collage editor against tables of expected values. The rotator
 * tests cover the orientation each operation yields, then the image methods that apply it. The cg
 * tests feed widths, device flags and rectangles to free functions and compare the sizes and
 * positions that come back. No window or fixture is involved, so a failure here points at a
 * formula or a table entry and not at view code.
 */
#include "collage/CollageEditorGeometry.h"
#include "collage/VRNImageRotator.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::graphics::Image;
using platform::graphics::Orientation;
using tintora::VRNImageRotator;
namespace cg = tintora::collagegeometry;

struct RotatorRow {
    Orientation in, rotate, mirror, flip;
};

TEST(CollageEditorRotator, OrientationTableHoldsAllTwentyFourEntries) {
    using O = Orientation;
    // Following the rotate column from Up gives Left, Down, Right and Up again. From UpMirrored it
    // gives RightMirrored, DownMirrored, LeftMirrored and UpMirrored, so the mirrored half runs
    // through the sides in the opposite order. A changed entry must keep both cycles closed.
    const std::array<RotatorRow, 8> rows{{
        {O::Up, O::Left, O::UpMirrored, O::DownMirrored},
        {O::Down, O::Right, O::DownMirrored, O::UpMirrored},
        {O::Left, O::Down, O::RightMirrored, O::LeftMirrored},
        {O::Right, O::Up, O::LeftMirrored, O::RightMirrored},
        {O::UpMirrored, O::RightMirrored, O::Up, O::Down},
        {O::DownMirrored, O::LeftMirrored, O::Down, O::Up},
        {O::LeftMirrored, O::UpMirrored, O::Right, O::Left},
        {O::RightMirrored, O::DownMirrored, O::Left, O::Right},
    }};
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.in));
        EXPECT_EQ(VRNImageRotator::rotatedAntiClockwise(r.in), r.rotate);
        EXPECT_EQ(VRNImageRotator::mirroredLeftToRight(r.in), r.mirror);
        EXPECT_EQ(VRNImageRotator::flippedTopToBottom(r.in), r.flip);
    }
}

TEST(CollageEditorRotator, RepeatedPressesReturnToStartAndKeepPixels) {
    VRNImageRotator rotator;
    for (int o = 0; o < 8; ++o) {
        // The scale of 2 differs from 1 so that a turned image which lost its scale would fail the
        // last check of the loop.
        auto start = Image::blank(3, 2, 2.0)->withOrientation(static_cast<Orientation>(o));
        auto rotated = start;
        for (int i = 0; i < 4; ++i)
            rotated = rotator.rotateImageAntiClockWiseOfImage(rotated);
        EXPECT_EQ(rotated->orientation(), start->orientation());
        EXPECT_EQ(
            rotator.flipImageLeftToRightOfImage(rotator.flipImageLeftToRightOfImage(start))->orientation(),
            start->orientation());
        EXPECT_EQ(
            rotator.flipImageTopToBottomOfImage(rotator.flipImageTopToBottomOfImage(start))->orientation(),
            start->orientation());
        EXPECT_EQ(rotated->data(), start->data()); // same pixels, no copy
        EXPECT_DOUBLE_EQ(rotated->scale(), 2.0);
    }
    EXPECT_EQ(rotator.rotateImageAntiClockWiseOfImage(nullptr), nullptr);
}

TEST(CollageEditorGeometry, OutputSizeKeepsLongerSideAt2048Truncated) {
    struct Case {
        double w, h, outW, outH;
    };
    // For 300 x 200 the shorter side is 2048 x 200 / 300 = 1365.33, cut to 1365. An empty
    // container has no ratio to keep and yields the full square.
    for (const Case& c : {Case{375, 375, 2048, 2048}, Case{300, 200, 2048, 1365}, Case{200, 300, 1365, 2048},
                          Case{0, 0, 2048, 2048}}) {
        auto s = cg::outputSizeForContainer(c.w, c.h);
        EXPECT_EQ(s.width, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.outH) << c.w << "x" << c.h;
    }
}

TEST(CollageEditorGeometry, StripItemSideOnPhonesAndPads) {
    // The phone values fit width x 134 / 320 and the pad values width x 250 / 768, both with the
    // fraction dropped: 414 x 134 / 320 = 173.36 gives 173.
    EXPECT_EQ(cg::stripItemSide(320, false), 134);
    EXPECT_EQ(cg::stripItemSide(375, false), 157); // 157.03
    EXPECT_EQ(cg::stripItemSide(414, false), 173); // 173.3
    EXPECT_EQ(cg::stripItemSide(768, true), 250);
    EXPECT_EQ(cg::stripItemSide(1024, true), 333); // 333.3
}

// Values worked by hand from the rules: reserved top = W x 200 / 320 + 84 (+ 44 with a
// notch); shrunk side s = W x 160 / 320; centre y = s / 2 + (reserved top - 84 - s) / 2
// (+ 20 with a notch).
TEST(CollageEditorGeometry, ReplaceGeometryOnNotchPutsPickerAndCanvasLower) {
    const struct {
        double width;
        bool notch;
        double pickerTop, side, centreY;
    } cases[] = {
        {320, false, 284, 160, 100},            // 80 + (284 - 84 - 160) / 2
        {320, true, 328, 160, 142},             // 80 + (328 - 84 - 160) / 2 + 20
        {375, false, 318.375, 187.5, 117.1875}, // 93.75 + 46.875 / 2
        {375, true, 362.375, 187.5, 159.1875},  // 93.75 + 90.875 / 2 + 20
        {768, false, 564, 384, 240},            // 192 + (564 - 84 - 384) / 2
    };
    for (const auto& c : cases) {
        // For width 375 without a notch the reserved top is 375 x 200 / 320 = 234.375, plus 84,
        // which makes 318.375. The notch adds 44 to that, but only 22 + 20 = 42 to the centre.
        const auto g = cg::replaceGeometry(c.width, c.notch);
        EXPECT_DOUBLE_EQ(g.pickerTopHeight, c.pickerTop) << c.width << " notch " << c.notch;
        EXPECT_DOUBLE_EQ(g.shrunkSide, c.side) << c.width << " notch " << c.notch;
        EXPECT_DOUBLE_EQ(g.shrunkCentreY, c.centreY) << c.width << " notch " << c.notch;
    }
}

// With a notch the top bar grows by 44, the menu moves up 34 and grows 34; the canvas is
// centred in (0, 44, width, menu top - 44) either way.
TEST(CollageEditorGeometry, LoadGeometryOnNotchAndPlainPhones) {
    const platform::graphics::Rect menu(0, 517, 375, 150);
    const auto plain = cg::editorLoadGeometry(375, 44, menu, false);
    EXPECT_EQ(plain.topBarHeight, 44);
    EXPECT_EQ(plain.menuFrame.origin.y, 517);
    EXPECT_EQ(plain.menuFrame.size.height, 150);
    EXPECT_DOUBLE_EQ(plain.canvasCentre.y, 280.5); // 44 + 473 / 2
    EXPECT_DOUBLE_EQ(plain.canvasCentre.x, 187.5);

    const platform::graphics::Rect menuX(0, 662, 375, 150);
    // The menu's bottom edge stays where it was: 662 + 150 and 628 + 184 are both 812. The canvas
    // region still starts at 44 here, although the bar is now 88 high.
    const auto notch = cg::editorLoadGeometry(375, 44, menuX, true);
    EXPECT_EQ(notch.topBarHeight, 88);
    EXPECT_EQ(notch.menuFrame.origin.y, 628);
    EXPECT_EQ(notch.menuFrame.size.height, 184);
    EXPECT_DOUBLE_EQ(notch.canvasCentre.y, 336); // 44 + 584 / 2
    EXPECT_DOUBLE_EQ(notch.canvasCentre.x, 187.5);
}

// Only the 568-point phone is left without a banner; every other phone, the smaller
// 480-point one included, shows it.
TEST(CollageEditorGeometry, NoBannerOnPadOrThe568PointPhone) {
    // Phones on both sides of 568 show the banner, so the rule is a match on that one length and
    // not a threshold.
    const struct {
        bool pad;
        double longerSide;
        bool banner;
    } cases[] = {{true, 1024, false}, {true, 1366, false}, {false, 568, false},
                 {false, 480, true},  {false, 667, true},  {false, 812, true}};
    for (const auto& c : cases)
        EXPECT_EQ(cg::editorShowsBanner(c.pad, c.longerSide), c.banner) << c.pad << " " << c.longerSide;
}

} // namespace
