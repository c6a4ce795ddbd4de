// The crop rectangle and the crop-and-rotate view: sizes, touch routing, part selection,
// drags within their limits, lines, masks, the surround's outline, straightening, the
// settle and the ratio fit.

#include "photoeditor/CropView.h"
#include "photoeditor/PhotoTweakView.h"
#include "platform/graphics/Image.h"
#include "tests/support/platform/UiTestFixture.h"

#include <cmath>
#include <numbers>

namespace {

using namespace uitest;
using tintora::CropView;
using tintora::PhotoTweakView;

// Tolerance for sizes and positions that come out of scaling. Values that should be exact use
// EXPECT_EQ or EXPECT_DOUBLE_EQ instead, and checks against the rounded 353.553 need the wider
// 1e-3.
constexpr double kNear = 1e-6;

// Keeps one entry in `ended` per report, so comparing the whole vector checks how many lifts were
// reported as well as the flag each one carried.
struct CropEvents : tintora::CropViewDelegate {
    int moved = 0;
    std::vector<bool> ended;
    void cropMoved(CropView&) override { ++moved; }
    void cropEnded(CropView&, bool withTouch) override { ended.push_back(withTouch); }
};

class CropGeometry : public WidgetTest {
protected:
    // The blank image matters only for its size, since the geometry follows from the photo's
    // proportions and the frame. The view joins the window before it is returned.
    std::shared_ptr<PhotoTweakView> tweak(double photoW, double photoH, Rect frame) {
        auto view =
            PhotoTweakView::initWithFrame(frame, platform::graphics::Image::blank(int(photoW), int(photoH)));
        window->addSubview(view);
        return view;
    }
    // The photo point (content view coordinates) under a point of the tweak view.
    static Point photoPointUnder(PhotoTweakView& t, Point p) {
        // Converting through the view tree takes in scrolling, zoom and rotation together, so
        // comparing the result before and after a change shows whether the same part of the photo
        // stayed in place.
        return t.convertPointTo(p, t.photoContentView().get());
    }
};

// The crop area is 20 points narrower and 180 lower than the view: 375 × 667 gives 355 × 487.
// Width limits a 4000 × 3000 photo: 355 / 4000 = 0.08875, and 3000 × 0.08875 = 266.25. The area
// starts 10 points down, so its centre lies at 10 + 487 / 2 = 253.5.
TEST_F(CropGeometry, InitialSizesFitThePhotoIntoTheCropArea) {
    auto t = tweak(4000, 3000, Rect{0, 0, 375, 667});
    EXPECT_EQ(t->maximumCanvasSize, (Size{355, 487}));
    EXPECT_EQ(t->originalSize, t->maximumCanvasSize);
    EXPECT_NEAR(t->initialCanvasSize.width, 355, kNear);
    EXPECT_NEAR(t->initialCanvasSize.height, 266.25, kNear);
    EXPECT_DOUBLE_EQ(t->centerY, 253.5);
    // The crop rectangle covers the whole photo, centred in the crop area.
    const Rect crop = t->getActualCropFrame();
    EXPECT_NEAR(crop.width(), 355, kNear);
    EXPECT_NEAR(crop.height(), 266.25, kNear);
    EXPECT_NEAR(crop.midX(), 187.5, kNear);
    EXPECT_NEAR(crop.midY(), 253.5, kNear);
    // The crop view's frame is 20 points larger on each side than the crop rectangle, so its limit
    // is the crop area (10, 10, 355, 487) grown by 20 all round.
    EXPECT_EQ(t->cropView->rectMaximum, (Rect{-10, -10, 395, 527}));
    EXPECT_EQ(t->scrollView->minimumZoomScale, 1);
    EXPECT_EQ(t->scrollView->maximumZoomScale, 10);
}

TEST_F(CropGeometry, AViewShorterThanTheToolsKeepsACanvasAndADraggableCrop) {
    // A height of 150 is less than the 180 points kept off the crop area's height, so plain
    // subtraction would give -30. The very flat photo also presses the fitted height towards zero.
    auto t = tweak(4000, 10, Rect{0, 0, 375, 150});
    EXPECT_GE(t->maximumCanvasSize.width, 1);
    EXPECT_GE(t->maximumCanvasSize.height, 1);
    EXPECT_GT(t->initialCanvasSize.width, 0);
    EXPECT_GT(t->initialCanvasSize.height, 0);
    // The minimum frame side shrinks to what the crop area allows, so an edge can still move.
    auto& crop = *t->cropView;
    EXPECT_LT(crop.minimumFrameSide(), crop.rectMaximum.height());
    EXPECT_GE(crop.frame().height(), crop.minimumFrameSide());
    // Part 7 is the right edge. Setting it by hand lets applyDrag run without a touch to choose
    // the part.
    crop.barType = 7;
    const double before = crop.frame().width();
    crop.applyDrag(-5, 0);
    EXPECT_NEAR(crop.frame().width(), before - 5, kNear);
}

// Distances are measured from the crop view's frame, which lies 20 points outside the crop
// rectangle. The left side of the frame is at x = -10 here, so "50 outside" is x = -60, beyond the
// tweak view itself, and the scroll view must still take it.
TEST_F(CropGeometry, TouchesNearTheCropEdgeGoToTheCropViewOthersToTheScrollView) {
    auto t = tweak(4000, 3000, Rect{0, 0, 375, 667});
    const Rect f = t->cropView->frame();
    struct Case {
        const char* where;
        Point p;
        bool crop;
    };
    const Case cases[] = {
        {"30 inside the outer edge", {f.x() + 30, f.midY()}, true},
        {"on the outer edge's corner zone", {f.x() + 5, f.y() + 5}, true},
        {"60 inside", {f.x() + 60, f.midY()}, false},
        {"50 outside", {f.x() - 50, f.midY()}, false},
        {"the middle", {f.midX(), f.midY()}, false},
    };
    for (const auto& c : cases) {
        // The cast gives both arms of the conditional the common type View*, which the comparison
        // with the hit view needs.
        auto hit = t->hitTest(c.p, nullptr);
        EXPECT_EQ(hit.get(), c.crop ? static_cast<View*>(t->cropView.get()) : t->scrollView.get()) << c.where;
    }
}

// Parts 0 to 3 are the corners (upper left, upper right, lower left, lower right), 4 to 7 the top,
// bottom, left and right edges, and 8 means no part. Points are in the crop view's own
// coordinates, so the frame's origin of (80, 80) plays no role.
TEST_F(CropGeometry, BarTypesPickCornersThenEdgesThenNothing) {
    auto crop = CropView::initWithFrame(Rect{100, 100, 200, 160});
    const double W = crop->frame().width(), H = crop->frame().height(); // 240 × 200
    struct Case {
        Point p;
        std::uint64_t bar;
    };
    // The crop rectangle's corners lie 20 points in from the frame's: about 28 points away.
    const Case cases[] = {{{20, 20}, 0},         {{W - 20, 20}, 1},    {{20, H - 20}, 2},
                          {{W - 20, H - 20}, 3}, {{W / 2, 20}, 4},     {{W / 2, H - 20}, 5},
                          {{20, H / 2}, 6},      {{W - 20, H / 2}, 7}, {{W / 2, H / 2}, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(crop->selectCroopingBarTypeFor(c.p), c.bar) << c.p.x << "," << c.p.y;
}

// The drags build on each other: every block starts from the frame the previous one left, so
// reordering them changes the expected numbers.
TEST_F(CropGeometry, DragsStopAboveTheMinimumAndStayInsideTheMaximum) {
    auto crop = CropView::initWithFrame(Rect{100, 100, 200, 160}); // frame (80, 80, 240, 200)
    crop->rectMaximum = Rect{-10, -10, 395, 527};
    // The right edge dragged left in steps of 50: 190, 140, then 90 would be too narrow.
    crop->barType = 7;
    for (int i = 0; i < 4; ++i)
        crop->applyDrag(-50, 0);
    // A step that would go too narrow is refused whole, not shortened to the minimum, so the width
    // stays at 140. The hot area is 40 less, 20 for each side.
    EXPECT_DOUBLE_EQ(crop->frame().width(), 140);
    EXPECT_DOUBLE_EQ(crop->frame().x(), 80);
    EXPECT_DOUBLE_EQ(crop->cropHotArea->frame().width(), 100);

    // The left edge past the maximum's left side: pinned there, widened by the difference.
    crop->barType = 6;
    // The left side would land at 80 - 200 = -120 and is held at -10. It has then moved 90 points,
    // so the width becomes 230 and the right side stays at 220.
    crop->applyDrag(-200, 0);
    EXPECT_DOUBLE_EQ(crop->frame().x(), -10);
    EXPECT_DOUBLE_EQ(crop->frame().width(), 140 + 90);

    // The lower-right corner beyond the maximum: clipped at its right and bottom sides.
    crop->barType = 3;
    crop->applyDrag(1000, 1000);
    EXPECT_DOUBLE_EQ(crop->frame().maxX(), 385);
    EXPECT_DOUBLE_EQ(crop->frame().maxY(), 517);

    // The top edge dragged down stops above 100 too.
    crop->barType = 4;
    const double bottom = crop->frame().maxY();
    // Only the lower bound and the fixed bottom side are checked, so the test holds whether an
    // oversized step is refused or shortened.
    crop->applyDrag(0, 2000);
    EXPECT_GT(crop->frame().height(), 100);
    EXPECT_DOUBLE_EQ(crop->frame().maxY(), bottom);
}

TEST_F(CropGeometry, WithEditingDisabledTouchesMoveNothingButTheLiftIsReported) {
    auto crop = CropView::initWithFrame(Rect{60, 120, 250, 300});
    crop->rectMaximum = Rect{-10, -10, 395, 527};
    window->addSubview(crop);
    auto events = std::make_shared<CropEvents>();
    crop->setDelegate(events);
    const Rect before = crop->frame();
    crop->boolDisableEditingMode = true;
    // 20 points inside the frame's right side is the crop rectangle's right edge, so this touch
    // would drag part 7 if editing were enabled.
    drag({before.maxX() - 20, before.midY()}, {before.maxX() - 80, before.midY()});
    EXPECT_EQ(crop->frame(), before);
    EXPECT_EQ(events->moved, 0);
    EXPECT_EQ(events->ended, std::vector<bool>{true});

    crop->boolDisableEditingMode = false;
    drag({before.maxX() - 20, before.midY()}, {before.maxX() - 80, before.midY()});
    // The finger travels 60 points, but the check asks for just over 30, so it does not depend on
    // how the gesture is split into moves.
    EXPECT_LT(crop->frame().width(), before.width() - 30);
    EXPECT_GT(events->moved, 0);
    EXPECT_EQ(events->ended, (std::vector<bool>{true, true}));
}

// Lines are spaced over the 200 × 300 crop rectangle, not the larger frame: 300 / 3 = 100 and 300
// / 5 = 60 down, 200 / 5 = 40 across.
TEST_F(CropGeometry, CropLinesCutThirdsAndGridLinesFifths) {
    auto crop = CropView::initWithFrame(Rect{0, 0, 200, 300});
    crop->updateCropLines(false);
    crop->updateGridLines(false);
    std::vector<double> crops, grids;
    for (const auto& l : crop->horizontalCropLines)
        crops.push_back(l->frame().y());
    for (const auto& l : crop->horizontalGridLines)
        grids.push_back(l->frame().y());
    EXPECT_EQ(crops, (std::vector<double>{100, 200}));
    EXPECT_EQ(grids, (std::vector<double>{60, 120, 180, 240}));
    EXPECT_DOUBLE_EQ(crop->verticalGridLines[0]->frame().x(), 40);
    EXPECT_DOUBLE_EQ(crop->horizontalCropLines[0]->frame().height(), 0.5) << "one device pixel at 2x";
    EXPECT_FALSE(crop->cropLinesDismissed);
    crop->dismissCropLines();
    EXPECT_TRUE(crop->cropLinesDismissed);
    EXPECT_EQ(crop->horizontalCropLines[0]->alpha(), 0);
}

// The masks are laid like a pinwheel: each runs past one corner of the crop and stops at the next,
// so no two overlap. With the crop at (10, 120.375), the top mask is 365 wide and 164.375 high,
// and the left one 15 wide and 556.625 high.
TEST_F(CropGeometry, MasksSurroundTheCropRectangleAndReachTheScreenEdges) {
    auto t = tweak(4000, 3000, Rect{0, 0, 375, 667});
    t->ptInset = {44, 10, 5, 7}; // top, bottom, left, right
    t->updateMasks(false);
    const Rect c = t->getActualCropFrame();
    const double L = c.x(), T = c.y(), R = c.maxX(), B = c.maxY(), W = 375, H = 667;
    EXPECT_EQ(t->topMask->frame(), (Rect{0, -44, R, T + 44}));
    EXPECT_EQ(t->leftMask->frame(), (Rect{-5, T, L + 5, 10 + H - T}));
    EXPECT_EQ(t->bottomMask->frame(), (Rect{L, B, W - L, 10 + H - B}));
    EXPECT_EQ(t->rightMask->frame(), (Rect{R, -44, 7 + W - R, B + 44}));
}

TEST_F(CropGeometry, TheSurroundsHoleHasTwentyVerticesNotchedAtTheCorners) {
    auto t = tweak(4000, 3000, Rect{0, 0, 375, 667});
    t->ptInset.flTop = 44;
    const auto path = t->getCroppingPath();
    const Rect c = t->getActualCropFrame();
    std::vector<Point> points;
    // Close carries no point of its own, so counting it would spoil the vertex count.
    for (const auto& e : path.elements())
        if (e.op != platform::graphics::BezierPath::Op::Close) points.push_back(e.p[0]);
    ASSERT_EQ(points.size(), 20u);
    // The path's y includes the top inset, unlike the crop frame's. Five vertices per corner make
    // 20, with the outer corners at indices 0, 5, 10 and 15; each notch is 22 points long and 2
    // deep.
    const double X = c.x() - 2, Y = 44 + c.y() - 2, R = X + c.width() + 4, B = Y + c.height() + 4;
    EXPECT_EQ(points[0], (Point{X, Y}));
    EXPECT_EQ(points[2], (Point{X + 22, Y + 2}));
    EXPECT_EQ(points[7], (Point{R - 2, Y + 22}));
    EXPECT_EQ(points[10], (Point{R, B}));
    EXPECT_EQ(points[19], (Point{X, Y + 22}));
    // The hole reaches the crop rectangle along the edges and 2 points beyond it at the corners.
    EXPECT_TRUE(path.contains({c.x() + 1, c.y() + 1 + 44}));
    EXPECT_TRUE(path.contains({c.x() - 1, c.y() + 44 + 5}));
    EXPECT_FALSE(path.contains({c.x() - 1, c.midY() + 44}));
}

TEST_F(CropGeometry, StraighteningGrowsTheScrollBoundsToTheTurnedCropAndKeepsThePhotoCovering) {
    auto t = tweak(300, 200, Rect{0, 0, 320, 580}); // the photo shows at 300 × 200
    ASSERT_NEAR(t->getActualCropFrame().width(), 300, kNear);
    const Point centre{t->getActualCropFrame().midX(), t->getActualCropFrame().midY()};
    const Point before = photoPointUnder(*t, centre);
    // The box around a 300 × 200 crop turned by 45° measures (300 + 200) × 0.70711 = 353.553 both
    // ways. Height needs the larger zoom, 353.553 / 200 = 1.768 against 1.178 for width, so it
    // decides.
    t->setImageRotaionAngle(std::numbers::pi / 4, true);
    EXPECT_NEAR(t->scrollView->bounds().width(), 353.553, 1e-3);
    EXPECT_NEAR(t->scrollView->bounds().height(), 353.553, 1e-3);
    // Not covering in height any more: zoomed to cover the turned crop.
    EXPECT_NEAR(t->scrollView->zoomScale(), 353.553 / 200, 1e-3);
    EXPECT_GE(t->scrollView->contentSize().width, t->scrollView->bounds().width() - kNear);
    EXPECT_GE(t->scrollView->contentSize().height, t->scrollView->bounds().height() - kNear);
    EXPECT_FALSE(t->cropView->gridLinesDismissed);
    const Point after = photoPointUnder(*t, centre);
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);

    t->resetAll();
    EXPECT_EQ(t->angle, 0);
    EXPECT_EQ(t->scrollView->zoomScale(), 1);
    EXPECT_NEAR(t->getActualCropFrame().width(), 300, kNear);
    EXPECT_NEAR(t->getActualCropFrame().height(), 200, kNear);
}

// The drag leaves a crop of 235 × 206.25. It may grow by 355 / 235 = 1.511 in width or 487 /
// 206.25 = 2.361 in height; the smaller factor wins, giving 355 × 311.57.
TEST_F(CropGeometry, ASmallerCropSettlesToTheLargestFitCentredOnTheSamePartOfThePhoto) {
    auto t = tweak(4000, 3000, Rect{0, 0, 375, 667});
    t->setImageRotaionAngle(0.1, false);
    auto& crop = *t->cropView;
    crop.barType = 3; // the lower-right corner, up and left
    crop.applyDrag(-120, -60);
    const Rect dragged = t->getActualCropFrame();
    const Point before = photoPointUnder(*t, dragged.center());
    // applyDrag alone does not settle the crop, so the end of the drag is reported by hand. Both
    // reference values must be read before this call, which starts the change.
    t->cropEnded(crop, true);
    EXPECT_TRUE(platform::ui::Application::shared().isIgnoringInteractionEvents());
    advance(0.5);
    const Rect settled = t->getActualCropFrame();
    const double s = std::min(355 / dragged.width(), 487 / dragged.height());
    EXPECT_NEAR(settled.width(), dragged.width() * s, 1e-6);
    EXPECT_NEAR(settled.height(), dragged.height() * s, 1e-6);
    EXPECT_NEAR(settled.midX(), 187.5, 1e-6);
    EXPECT_NEAR(settled.midY(), 253.5, 1e-6);
    const Point after = photoPointUnder(*t, settled.center());
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);
    EXPECT_TRUE(t->manualZoomed);
    // The photo still covers the crop: every corner of the crop lies on the photo.
    const Rect photo = t->photoContentView()->bounds();
    for (Point corner : {Point{settled.x(), settled.y()}, Point{settled.maxX(), settled.y()},
                         Point{settled.x(), settled.maxY()}, Point{settled.maxX(), settled.maxY()}}) {
        const Point q = photoPointUnder(*t, corner);
        EXPECT_TRUE(q.x >= -0.01 && q.y >= -0.01 && q.x <= photo.width() + 0.01 &&
                    q.y <= photo.height() + 0.01)
            << q.x << "," << q.y;
    }
    // The ignoring state belongs to the shared application, not to this view, so it is released
    // before the test ends.
    t->endIgnoringTouches();
    EXPECT_FALSE(platform::ui::Application::shared().isIgnoringInteractionEvents());
}

TEST_F(CropGeometry, ARatioSettlesToExactlyThatRatio) {
    auto t = tweak(300, 200, Rect{0, 0, 320, 580});
    // The crop area is 300 × 400 here. At full height the width is 400 × 0.5625 = 225, which fits,
    // so height sets the size.
    t->adjustFrameSizeForRatioSize({0.5625, 1});
    advance(0.5);
    const Rect crop = t->getActualCropFrame();
    EXPECT_NEAR(crop.width() / crop.height(), 9.0 / 16, 1e-9);
    EXPECT_NEAR(crop.height(), 400, 1e-6) << "as tall as the crop area";
    t->endIgnoringTouches();
}

} // namespace
