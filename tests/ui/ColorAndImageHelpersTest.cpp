/*
 * Checks the helpers for colours, images and view geometry on small inputs whose results can be
 * worked out by hand. Pixel buffers are built byte by byte in blue, green, red, alpha order with
 * premultiplied colour, and results are read back in the same order. Sizes come in points and in
 * pixels, related by the image's scale, and several tests use a scale other than 1 to keep the two
 * apart. No app or clock is needed, since each helper returns its result at once.
 */
#include "platform/graphics/Image.h"
#include "ui/ImageEffects.h"
#include "ui/VRNColor.h"
#include "ui/ViewEffects.h"

#include <gtest/gtest.h>

namespace tintora {
namespace {

using platform::graphics::Color;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Orientation;

// Leading blanks and a 0x prefix are skipped, and reading stops at the first character that is not
// a hex digit. "12G456" therefore reads as 0x12, which lands in the blue byte alone, and "zz"
// reads as 0. Ten digits are more than 32 bits hold, and still give white.
TEST(VRNColor, HexTextScansLikeTheScanner) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    for (auto c : {Case{"FF8000", 255, 128, 0}, Case{"0xFF8000", 255, 128, 0}, Case{"ff8000", 255, 128, 0},
                   Case{"  1a2b3c", 0x1a, 0x2b, 0x3c}, Case{"zz", 0, 0, 0}, Case{"", 0, 0, 0},
                   Case{"12G456", 0, 0, 0x12}, Case{"FFFFFFFFFF", 255, 255, 255}}) {
        Color color = VRNColor::colorWithHexaValue(c.text, 0.5);
        EXPECT_EQ(color, Color::fromBytes(c.r, c.g, c.b).withAlpha(0.5)) << c.text;
    }
}

// The noted values are brightness on a 0 to 255 scale: 0.299 × 255 + 0.587 × 255 = 225.9 for
// yellow and 0.114 × 255 = 29.1 for blue. Light colours get black as their contrast, dark ones
// white.
TEST(VRNColor, ContrastHelpers) {
    EXPECT_EQ(VRNColor::vrnBinaryInvertColorFromColor(Color(1, 1, 0)), Color::black()); // 225.9
    EXPECT_EQ(VRNColor::vrnBinaryInvertColorFromColor(Color(0, 0, 1)), Color::white()); // 29.1
    EXPECT_DOUBLE_EQ(VRNColor::getLuminanceFromColor(Color::white()), 1.0);
    EXPECT_DOUBLE_EQ(VRNColor::getLuminanceFromColor(Color::black()), 0.0);
    // The colour is random, so the range is tested on many draws. No channel may fall to 0; the
    // least is 1 / 255.
    for (int i = 0; i < 50; ++i) {
        Color c = VRNColor::randomColor();
        for (double ch : {c.red, c.green, c.blue}) {
            EXPECT_GE(ch, 1 / 255.0);
            EXPECT_LE(ch, 1.0);
        }
    }
}

TEST(VRNColor, PixelColourUsesPixelRowsAndRefusesPointsOutside) {
    // 3 × 2 pixels at scale 2: a row is 3 pixels long although the image is 1.5 points wide.
    std::vector<std::uint8_t> px(3 * 2 * 4, 0);
    auto put = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        // Rows are counted in pixels, 3 to a row, so (0, 1) begins at byte 12. A row length taken
        // from the width in points would find another pixel.
        std::size_t i = (static_cast<std::size_t>(y) * 3 + x) * 4;
        px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = a;
    };
    put(0, 1, 0, 0, 255, 255); // red
    put(2, 1, 64, 0, 0, 128);  // half-transparent, premultiplied blue
    auto image = Image::create(3, 2, px, 2.0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(VRNColor::colorWithImage(*image, 0, 1), Color(1, 0, 0, 1));
    auto blue = VRNColor::colorWithImage(*image, 2, 1);
    ASSERT_TRUE(blue);
    // The stored 64 is premultiplied. Divided by the alpha, 64 / 128 gives back the 0.5 of the
    // plain colour.
    EXPECT_NEAR(blue->blue, 0.5, 0.01);
    EXPECT_NEAR(blue->alpha, 128 / 255.0, 1e-9);
    // x and y are checked separately. For (3, 0) the offset alone would still lie inside the
    // buffer and would return the red pixel at (0, 1).
    for (auto [x, y] : std::vector<std::pair<long, long>>{{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {100, 100}})
        EXPECT_FALSE(VRNColor::colorWithImage(*image, x, y)) << x << "," << y;
}

TEST(ImageEffects, OrientationMaps) {
    // Covers the eight orientations. Four quarter turns or two equal flips must lead back to the
    // start, but a function that changes nothing would pass that too, so the fixed pairs below pin
    // the actual mapping.
    for (int o = 0; o < 8; ++o) {
        auto start = static_cast<Orientation>(o);
        Orientation turned = start;
        for (int i = 0; i < 4; ++i)
            turned = ImageEffects::rotatedClockWise(turned);
        EXPECT_EQ(turned, start);
        EXPECT_EQ(ImageEffects::flippedTopToBottom(ImageEffects::flippedTopToBottom(start)), start);
        EXPECT_EQ(ImageEffects::flippedLeftToRight(ImageEffects::flippedLeftToRight(start)), start);
    }
    EXPECT_EQ(ImageEffects::rotatedClockWise(Orientation::Up), Orientation::Right);
    EXPECT_EQ(ImageEffects::flippedTopToBottom(Orientation::Up), Orientation::DownMirrored);
    EXPECT_EQ(ImageEffects::flippedLeftToRight(Orientation::Left), Orientation::RightMirrored);
    auto image = Image::blank(4, 2);
    auto flipped = ImageEffects::vrn_flipImageLeftToRightOfImage(image);
    EXPECT_EQ(flipped->orientation(), Orientation::UpMirrored);
    // Flipping changes only the orientation tag, so no pixels are copied or moved.
    EXPECT_EQ(flipped->data(), image->data()); // same pixels
}

TEST(ImageEffects, BlackTest) {
    EXPECT_TRUE(ImageEffects::vrn_isBlackImage(Image::blank(4, 4)));
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    for (std::size_t i = 3; i < px.size(); i += 4)
        px[i] = 255; // opaque black
    EXPECT_TRUE(ImageEffects::vrn_isBlackImage(Image::create(4, 4, px)));
    // Bytes 20 to 22 belong to pixel 5. 128 / 255 is 0.502, so this single pixel is enough for the
    // image not to count as black.
    px[20] = px[21] = px[22] = 128; // one mid-grey pixel, each channel just above 0.5
    EXPECT_FALSE(ImageEffects::vrn_isBlackImage(Image::create(4, 4, px)));
}

// With false the canvas grows or turns to hold the rotated image, so 100 × 50 becomes 50 × 100.
// With true the original size is kept and corners may be cut off or left uncovered.
TEST(ImageEffects, RotationCanvasAndResizing) {
    auto image = Image::blank(100, 50);
    auto turned = ImageEffects::rotated(image, 90, false);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->size(), (platform::graphics::Size{50, 100}));
    auto kept = ImageEffects::rotated(image, 45, true);
    EXPECT_EQ(kept->size(), (platform::graphics::Size{100, 50}));
    // The canvas is black where the image does not reach.
    EXPECT_EQ(kept->pixelAt(0, 0)[3], 255);

    // The size is in points: 10 × 20 at scale 3 makes 30 × 60 pixels. The proportions are not
    // kept, as the source is twice as wide as it is high.
    auto resized = ImageEffects::resized(image, {10, 20}, 3);
    EXPECT_EQ(resized->pixelWidth(), 30);
    EXPECT_EQ(resized->pixelHeight(), 60);
    EXPECT_DOUBLE_EQ(resized->scale(), 3);
}

TEST(ImageEffects, UprightCopyIsScaleOneAndNoLargerThanThePointSize) {
    auto sideways = Image::blank(40, 20, 2.0)->withOrientation(Orientation::Right);
    auto upright = ImageEffects::vrn_scaleAndRotate(sideways);
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->orientation(), Orientation::Up);
    EXPECT_DOUBLE_EQ(upright->scale(), 1.0);
    // Longer point side 20: 40 × 20 pixels fit into 20 × 10, turned upright to 10 × 20.
    EXPECT_EQ(upright->pixelWidth(), 10);
    EXPECT_EQ(upright->pixelHeight(), 20);
}

TEST(ImageEffects, NoirIsGreyAndKeepsScaleAndOrientation) {
    // Two opaque pixels, red and then blue. Equal channels in the result mean grey.
    std::vector<std::uint8_t> px = {0, 0, 255, 255, 255, 0, 0, 255};
    auto image = Image::create(2, 1, px, 2.0, Orientation::Left);
    auto noir = ImageEffects::noirImage(image);
    ASSERT_NE(noir, nullptr);
    EXPECT_EQ(noir->orientation(), Orientation::Left);
    EXPECT_DOUBLE_EQ(noir->scale(), 2.0);
    for (int x = 0; x < 2; ++x) {
        const auto* p = noir->pixelAt(x, 0);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
    EXPECT_GT(noir->pixelAt(0, 0)[0], noir->pixelAt(1, 0)[0]); // red is lighter than blue in grey
}

// Each step starts from the frame the last one left. setSize keeps the centre (20, 20), which
// moves the origin to (0, 0). setRight and setBottom move the view without resizing it: 100 - 40 =
// 60 and 50 - 40 = 10. setWidth keeps the left edge, so the right one is 60 + 5.
TEST(ViewEffects, FrameAccessors) {
    auto view = platform::ui::View::create({10, 10, 20, 20});
    ViewEffects::setSize(*view, {40, 40});
    EXPECT_EQ(view->frame(), (platform::graphics::Rect{0, 0, 40, 40}));
    ViewEffects::setRight(*view, 100);
    EXPECT_EQ(ViewEffects::left(*view), 60);
    ViewEffects::setBottom(*view, 50);
    EXPECT_EQ(ViewEffects::top(*view), 10);
    ViewEffects::setWidth(*view, 5);
    EXPECT_EQ(ViewEffects::right(*view), 65);
    ViewEffects::setOriginY(*view, 1);
    EXPECT_EQ(ViewEffects::bottom(*view), 41);
}

// A new gradient goes in at the very back, so the latest lies lowest and the content stays on top.
// The last argument chooses the direction: false runs left to right, true top to bottom, in unit
// coordinates of the view.
TEST(ViewEffects, GradientsStackBeneathTheContent) {
    auto view = platform::ui::View::create({0, 0, 30, 10});
    auto content = platform::ui::View::create({0, 0, 5, 5});
    view->addSubview(content);
    auto first = ViewEffects::vrn_setGradientColor(*view, Color::black(), Color::white(), false);
    auto second = ViewEffects::vrn_setGradientColor(*view, Color::white(), Color::black(), true);
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(view->subviews()[0], second);
    EXPECT_EQ(view->subviews()[1], first);
    EXPECT_EQ(first->gradient->startPoint, (platform::graphics::Point{0, 0.5}));
    EXPECT_EQ(first->gradient->endPoint, (platform::graphics::Point{1, 0.5}));
    EXPECT_EQ(second->gradient->startPoint, (platform::graphics::Point{0.5, 0}));
    EXPECT_EQ(second->gradient->endPoint, (platform::graphics::Point{0.5, 1}));
}

TEST(ViewEffects, SnapshotOfARectTakesThatPart) {
    auto view = platform::ui::View::create({0, 0, 20, 20});
    auto red = platform::ui::View::create({10, 10, 10, 10});
    red->setBackgroundColor(Color(1, 0, 0));
    view->addSubview(red);
    view->setBackgroundColor(Color::white());
    auto part = ViewEffects::vrn_snapshotViewOfRect(*view, {10, 10, 10, 10});
    ASSERT_NE(part, nullptr);
    auto whole = ViewEffects::snapShotOfViewWithSubviews(*view);
    EXPECT_EQ(whole->pixelWidth(), 20);
    EXPECT_DOUBLE_EQ(whole->scale(), 1);
    // The middle is found from the part's own pixel size, so the check holds at whatever scale the
    // part was taken.
    const auto* p = part->pixelAt(part->pixelWidth() / 2, part->pixelHeight() / 2);
    EXPECT_EQ(p[2], 255);
    // White also has full red, so it is the missing green that proves the red subview was
    // captured.
    EXPECT_EQ(p[1], 0);
}

} // namespace
} // namespace tintora
