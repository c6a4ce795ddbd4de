// The crop tool as a whole: the ratio panel and dial, the resizer's ratio, turn and reset,
// and the cropped output checked against the screen's own geometry.

#include "photoeditor/DZImageResizer.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Device.h"
#include "tests/support/platform/UiTestFixture.h"

#include <cmath>
#include <numbers>

namespace {

using namespace uitest;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
using platform::graphics::Orientation;
using tintora::DZImageResizer;
using tintora::VRImageResizer;
using tintora::VRResizeToolPanel;
using tintora::VRRotaionAngleView;

// A smooth photo whose every pixel says where it is: red across, green down, blue mixed.
ImagePtr cropTestPhoto(int w, int h) {
    // The buffer is four bytes per pixel in blue, green, red, alpha order, rows packed without
    // padding. Both sides must be at least 2, since the ramps below divide by w - 1 and h - 1.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[2] = std::uint8_t(x * 255 / (w - 1));
            p[1] = std::uint8_t(y * 255 / (h - 1));
            // The divisor is the largest value x + 2 * y reaches, so blue also ends at exactly 255
            // in the bottom right corner. Weighting y double makes blue differ between a photo and
            // its transpose.
            p[0] = std::uint8_t((x + 2 * y) * 255 / (w - 1 + 2 * (h - 1)));
            p[3] = 255;
        }
    return Image::create(w, h, std::move(px));
}

// Records the panel's callbacks as text in the order they arrive, so one vector comparison checks
// both the calls and their sequence.
struct PanelEvents : tintora::VRResizeToolPanelDelegate {
    std::vector<std::string> calls;
    void imageRotateClockWiseAction() override { calls.push_back("rotate"); }
    void resetAllAction() override { calls.push_back("reset"); }
    void selectedRatioSize(Size r) override {
        // to_string writes six decimals and substr keeps the first six characters, so 0.5625
        // becomes "0.5625" and 1 becomes "1.0000". Digits beyond that are cut, not rounded.
        calls.push_back("ratio " + std::to_string(r.width).substr(0, 6) + " " +
                        std::to_string(r.height).substr(0, 6));
    }
    void skipAction() override { calls.push_back("skip"); }
};

// Keeps each angle the dial reports, in radians, and counts the ends of drags separately, so a
// drag's end can't be mistaken for another angle.
struct DialEvents : tintora::VRRotaionAngleViewDelegate {
    std::vector<double> angles;
    int ended = 0;
    void rotationScaleAngleValue(double a) override { angles.push_back(a); }
    void rotationEnded() override { ++ended; }
};

class CropTool : public WidgetTest {
protected:
    // Builds a resizer inside its own container in the window and takes it through the setup
    // order: added to the container, tool created with the photo, then told that the parent
    // appeared. The wait leaves the layout at rest before a test measures it.
    std::shared_ptr<DZImageResizer> resizer(const ImagePtr& photo) {
        auto container = View::create(Rect{0, 44, 375, 623});
        window->addSubview(container);
        auto r = DZImageResizer::create(container->bounds());
        container->addSubview(r);
        r->createCropingToolInto(container, photo);
        r->parentViewDidAppear(false);
        advance(0.5);
        return r;
    }
    // Bilinear sample of an upright image at a continuous pixel position (centres at
    // integers), transparent outside.
    static std::array<double, 4> sample(const Image& img, double x, double y) {
        std::array<double, 4> acc{0, 0, 0, 0};
        // Floor, not a cast to int, because a cast rounds towards zero: at x = -0.25 the left
        // neighbour must be -1, with weight 0.25, and pixel 0 gets 0.75.
        const double fx0 = std::floor(x), fy0 = std::floor(y);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int px = int(fx0) + i, py = int(fy0) + j;
                // A neighbour outside the image adds nothing and the other weights aren't scaled
                // up to make good, so colour and alpha fade together across the edge. At x = -0.5,
                // halfway down the rows, half of pixel 0 remains.
                if (px < 0 || py < 0 || px >= img.pixelWidth() || py >= img.pixelHeight()) continue;
                const double k = (i ? x - fx0 : 1 - (x - fx0)) * (j ? y - fy0 : 1 - (y - fy0));
                const std::uint8_t* p = img.pixelAt(px, py);
                for (int c = 0; c < 4; ++c)
                    acc[std::size_t(c)] += k * p[c];
            }
        return acc;
    }
    // What the screen shows at an output pixel: the pixel's place in the crop rectangle as
    // the screen shows it, taken through the view tree to the photo.
    static std::array<double, 4> shownAt(VRImageResizer& r, const Image& out, int fx, int fy) {
        // This gets the expected colour from the live view geometry and the original photo,
        // without using getCropImage's result except for its size. It therefore holds only while
        // the crop on screen has the same orientation as the output.
        const Rect crop = r.cropRectOnScreen();
        // Adding 0.5 aims at the middle of the output pixel: with an output 100 pixels wide and a
        // crop 200 points wide, pixel 0 is looked up 1 point from the left edge.
        const Point onScreen{crop.x() + (fx + 0.5) / out.pixelWidth() * crop.width(),
                             crop.y() + (fy + 0.5) / out.pixelHeight() * crop.height()};
        auto content = r.viewPhotoTweak->photoContentView();
        const Point p = r.convertPointTo(onScreen, content.get());
        const Image& src = *r.imgOriginal;
        // Scales from content points to photo pixels, then takes off half a pixel because sample
        // counts pixel centres as whole numbers.
        return sample(src, p.x * src.pixelWidth() / content->bounds().width() - 0.5,
                      p.y * src.pixelHeight() / content->bounds().height() - 0.5);
    }
};

TEST_F(CropTool, TheRatioPanelSendsTheTablesSizesAndOriginalResets) {
    auto panel = VRResizeToolPanel::initWithFrame(Rect{0, 0, 320, VRResizeToolPanel::kPanelHeight});
    window->addSubview(panel);
    auto events = std::make_shared<PanelEvents>();
    panel->setCustomDelegate(events);
    EXPECT_EQ(panel->ratioTabBar->toolButtons().size(), 15u);
    EXPECT_EQ(panel->ratioTabBar->toolButtons()[2]->currentTitle(), "4:5");

    panel->ratioTabBar->selectDefaultTool(1);     // "1:1"
    panel->ratioTabBar->selectDefaultTool(8);     // "9:16"
    // Choosing "Original" must arrive as a reset, with no ratio callback beside it.
    panel->ratioTabBar->selectDefaultTool(0);     // "Original"
    panel->colViewRatioContainer->selectIndex(4); // the fifth button
    EXPECT_EQ(events->calls, (std::vector<std::string>{"ratio 1.0000 1.0000", "ratio 0.5625 1.0000", "reset",
                                                       "ratio 1.0000 0.5000"}));
    // Index 1 is the real 1:1 entry; the others lie outside the fifteen buttons, 15 being just
    // past the last, and fall back to the same square size.
    for (long outside : {-1L, 1L, 15L, 99L})
        EXPECT_EQ(VRResizeToolPanel::getRatioSizeFor(outside), (Size{1, 1})) << outside;
    EXPECT_NEAR(VRResizeToolPanel::getRatioSizeFor(6).height, 4.0 / 7, 1e-12);

    // Dragging a crop edge clears both selections; the strip shows ten buttons.
    panel->deselectAllRatio();
    // With fifteen buttons numbered 0 to 14, index 16 matches none of them, which is how the strip
    // stands for "nothing selected".
    EXPECT_EQ(panel->colViewRatioContainer->selectedIndex, 16);
    EXPECT_EQ(panel->colViewRatioContainer->collectionViewNumberOfItemsInSection(nullptr, 0), 10);
    EXPECT_EQ(tintora::VRNRatioButtonCollectionView::imageNameFor(3, true), "VRNRatio03_s");
}

TEST_F(CropTool, TheButtonStripsInsetsFollowThePanelWidth) {
    struct Case {
        platform::ui::DeviceProfile profile;
        double width;
        double inset;
    };
    for (const Case& c : {Case{DeviceProfile::phone(), 320, 10}, Case{DeviceProfile::pad(), 768, 48}}) {
        // The profile has to be in place before the panel is built, since the strip's insets are
        // read straight after creation.
        DeviceProfile::setCurrent(c.profile);
        auto panel = VRResizeToolPanel::initWithFrame(Rect{0, 0, c.width, VRResizeToolPanel::kPanelHeight});
        const auto& strip = *panel->colViewRatioContainer;
        EXPECT_DOUBLE_EQ(strip.edgeInset.left, c.inset) << c.width;
        EXPECT_DOUBLE_EQ(strip.edgeInset.right, c.inset);
        EXPECT_DOUBLE_EQ(strip.flSpaceBetweenCell, c.inset);
        EXPECT_EQ(strip.sizeCell, (Size{40, 40}));
        EXPECT_EQ(strip.intNumberOfCells, 15);
    }
    // The current profile is shared state, so the phone is put back for later tests. The loop uses
    // EXPECT rather than ASSERT, so a failed check still reaches this line.
    DeviceProfile::setCurrent(DeviceProfile::phone());
}

TEST_F(CropTool, TheDialTurnsHalfItsWidthToFortyFiveDegreesAndKeepsItsTotal) {
    auto dial = VRRotaionAngleView::initForCanvasFrame(Rect{0, 0, 375, 600});
    ASSERT_DOUBLE_EQ(dial->frame().width(), 300);
    auto events = std::make_shared<DialEvents>();
    dial->setCustomDelegate(events);
    // An eighth of pi is 22.5 degrees, a drag of 75 points on this 300 point dial; half the width,
    // 150 points, gives 45 degrees.
    const double eighth = std::numbers::pi / 8;
    dial->panBegan({0, 0});
    dial->panChanged({150, 0});
    dial->panChanged({260, 0}); // further changes nothing
    dial->panEnded({260, 0});
    // The second drag starts from the total the first one left: -45 degrees, then 75 points to the
    // left adds 22.5, giving -22.5. Dragging right makes the angle negative.
    dial->panBegan({0, 0});
    dial->panChanged({-75, 0});
    dial->panEnded({-75, 0});
    // Two angles from the first drag, as the move past the limit still reports the clamped value,
    // and one from the second. Ending a drag adds none.
    ASSERT_EQ(events->angles.size(), 3u);
    EXPECT_NEAR(events->angles[0], -2 * eighth, 1e-12);
    EXPECT_NEAR(events->angles[1], -2 * eighth, 1e-12);
    EXPECT_NEAR(events->angles[2], -eighth, 1e-12);
    EXPECT_EQ(events->ended, 2);
    // Within 0.03 rad of level snaps to exactly 0.
    dial->panBegan({0, 0});
    // From -0.3927 rad, 73 points to the left add 0.3822, leaving about -0.0105, which is inside
    // the snapping range.
    dial->panChanged({-73, 0});
    EXPECT_EQ(events->angles.back(), 0.0);

    // A 320 point canvas gives a dial of 280, while the two wider ones both stop at 300.
    for (auto [canvas, width] : {std::pair{320.0, 280.0}, std::pair{375.0, 300.0}, std::pair{768.0, 300.0}})
        EXPECT_DOUBLE_EQ(VRRotaionAngleView::initForCanvasFrame(Rect{0, 0, canvas, 500})->frame().width(),
                         width);
}

TEST_F(CropTool, AnUntouchedCropIsTheWholePhoto) {
    auto photo = cropTestPhoto(600, 400);
    auto r = resizer(photo);
    auto out = r->getCropImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 600);
    EXPECT_EQ(out->pixelHeight(), 400);
    EXPECT_EQ(out->scale(), 1);
    EXPECT_EQ(out->orientation(), Orientation::Up);
    // Opposite corners are included because a crop shifted by a fraction of a pixel would blend in
    // the transparent outside there first.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{300, 200}, std::pair{599, 399}, std::pair{17, 391}})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out->pixelAt(x, y)[c], photo->pixelAt(x, y)[c], 1) << x << "," << y;
}

TEST_F(CropTool, ARatioStraightenAndTurnGiveTheShownPixelsTurned) {
    auto photo = cropTestPhoto(600, 400);
    auto r = resizer(photo);
    std::vector<std::string> ratios;
    r->ratioCallback = [&](const std::string& s) { ratios.push_back(s); };
    r->selectedRatioSize(VRResizeToolPanel::getRatioSizeFor(8)); // 9:16
    advance(1);
    EXPECT_EQ(ratios, std::vector<std::string>{"{0.5625, 1}"});
    // The resizer is driven here through the callbacks that the panel and dial would send, so
    // rotationEnded has to follow the angle as it does after a real drag.
    r->rotationScaleAngleValue(10 * std::numbers::pi / 180);
    r->rotationEnded();
    advance(1);
    r->imageRotateClockWiseAction();
    advance(1.2);
    ASSERT_EQ(r->quarterTurns(), 1);

    // A crop taller than wide is as many pixels high as the photo's 400 rows it spans on screen,
    // and as wide as the crop's own proportion of that height (9:16), both cut to whole pixels.
    const auto in = r->cropTransformInput();
    const double kw = in.cropSize.width, kh = in.cropSize.height;
    // The crop size in this input stays in unturned terms, tall even after the quarter turn. The
    // formula below holds only for a tall crop, hence the ASSERT.
    ASSERT_LT(kw, kh);
    // For example, a crop 250 high over content 500 high spans half of the photo, 200 rows.
    const double rows = 400 * kh / in.contentFrameSize.height;
    const Size unturned{std::trunc(kw / kh * rows), std::trunc(rows)};
    // Cutting each side to whole pixels can move the proportion by less than one pixel's share of
    // the height, so that is the tolerance.
    EXPECT_NEAR(unturned.width / unturned.height, 9.0 / 16, 1 / unturned.height);
    auto out = r->getCropImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), int(unturned.height)) << "width and height swap with one turn";
    EXPECT_EQ(out->pixelHeight(), int(unturned.width));
    // The turned crop on screen is landscape like the output.
    EXPECT_GT(r->cropRectOnScreen().width(), r->cropRectOnScreen().height());

    const int w = out->pixelWidth(), h = out->pixelHeight();
    // The centre and four points three pixels in from each corner: together they expose a wrong
    // turn, scale or offset, while staying clear of blending at the crop's edge.
    for (auto [x, y] : {std::pair{w / 2, h / 2}, std::pair{3, 3}, std::pair{w - 4, 3}, std::pair{3, h - 4},
                        std::pair{w - 4, h - 4}}) {
        const auto want = shownAt(*r, *out, x, y);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out->pixelAt(x, y)[c], want[std::size_t(c)], 1.01)
                << x << "," << y << " channel " << c;
    }

    // Three more turns: back to the unturned crop.
    for (int i = 0; i < 3; ++i) {
        // Each turn is given time to finish before the next is asked for. With the first one this
        // makes four, and the count wraps to 0.
        r->imageRotateClockWiseAction();
        advance(1.2);
    }
    EXPECT_EQ(r->quarterTurns(), 0);
    // In the comparison below, w is the turned output's width and so the straight one's height.
    // Output pixel (5, 9) comes from column 9, row w - 6 of the straight image: its left column,
    // read from the bottom up, becomes the top row.
    auto straight = r->getCropImage();
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->pixelWidth(), int(unturned.width));
    EXPECT_EQ(straight->pixelHeight(), int(unturned.height));
    // The turned output is the straight one turned clockwise.
    for (auto [x, y] : {std::pair{5, 9}, std::pair{w / 2, h / 3}})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out->pixelAt(x, y)[c], straight->pixelAt(y, w - 1 - x)[c], 1) << x << "," << y;
}

TEST_F(CropTool, RotatedAndMirroredPhotosComeOutAsShown) {
    auto stored = cropTestPhoto(300, 200);
    for (Orientation o : {Orientation::Right, Orientation::UpMirrored, Orientation::LeftMirrored}) {
        auto photo = stored->withOrientation(o);
        // The expected picture is drawn by a separate routine. Right and LeftMirrored swap the
        // sides, so the 300 x 200 photo is shown as 200 x 300; UpMirrored keeps them.
        auto shown = platform::graphics::ImageUtils::drawUpright(photo);
        auto r = resizer(photo);
        auto out = r->getCropImage();
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), shown->pixelWidth()) << int(o);
        ASSERT_EQ(out->pixelHeight(), shown->pixelHeight());
        for (auto [x, y] :
             {std::pair{2, 2}, std::pair{out->pixelWidth() - 3, 5}, std::pair{7, out->pixelHeight() - 3}})
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(out->pixelAt(x, y)[c], shown->pixelAt(x, y)[c], 1)
                    << int(o) << " at " << x << "," << y;
        // Takes the whole container out, and the resizer with it, so that the next orientation
        // starts in an empty window.
        r->superview()->removeFromSuperview();
    }
}

TEST_F(CropTool, ResetDuringAStraightenReturnsToTheStartWithoutAGrid) {
    auto r = resizer(cropTestPhoto(600, 400));
    const Rect start = r->viewPhotoTweak->getActualCropFrame();
    // The drag is deliberately never ended, and the reset comes 0.2 seconds into the turn, so it
    // has to clear up a straighten and a turn that are both unfinished.
    r->viewRotaionAngle->panBegan({0, 0});
    r->viewRotaionAngle->panChanged({40, 0});
    r->imageRotateClockWiseAction();
    advance(0.2);
    r->resetAll();
    EXPECT_TRUE(r->boolReseting);
    advance(0.3);
    // Checked while the reset is still running, as the grid must already be gone by then and not
    // just at the end.
    EXPECT_TRUE(r->viewPhotoTweak->cropView->gridLinesDismissed);
    advance(1.5);
    EXPECT_FALSE(r->boolReseting);
    // Angle and zoom are compared exactly: the reset has to land on the starting values, with no
    // rounding left from undoing the steps. The crop frame below is allowed a tiny difference.
    EXPECT_EQ(r->viewPhotoTweak->angle, 0);
    EXPECT_EQ(r->viewPhotoTweak->scrollView->zoomScale(), 1);
    EXPECT_EQ(r->quarterTurns(), 0);
    EXPECT_TRUE(r->photoTweakParent->transform().isIdentity());
    const Rect now = r->viewPhotoTweak->getActualCropFrame();
    EXPECT_NEAR(now.width(), start.width(), 1e-6);
    EXPECT_NEAR(now.height(), start.height(), 1e-6);
    EXPECT_EQ(r->viewRotaionAngle->flTotalAngle, 0);
    // The tools are back in and touches are accepted again.
    EXPECT_FALSE(r->viewblurHole->isHidden());
    EXPECT_DOUBLE_EQ(r->viewRotaionAngle->alpha(), VRImageResizer::kDialAlpha);
    // This flag belongs to the shared application, so leaving it set would block touches well
    // beyond the crop tool.
    EXPECT_FALSE(platform::ui::Application::shared().isIgnoringInteractionEvents());
}

} // namespace
