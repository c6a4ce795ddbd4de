// The mask editor: brush geometry, zoom limits, dabs per move, the loupe, and what Done and
// the cross hand back after strokes of either tool.

#include "tests/effects/MaskEditorFixture.h"

#include "effects/core/ImageMaskingDrawer.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImpactFeedbackGenerator.h"

#include <cmath>

namespace masktest {

using platform::ui::Point;
using tintora::MaskEditingMetalView;

// The expected brush is linear in the slider, (0.07 + 0.53 s) of the photo's 200 point width: 14,
// 67 and 120 points at 0, 0.5 and 1. The offset is s times the width. Both are then divided by the
// zoom relative to its minimum.
TEST_F(MaskEditorFixture, BrushAndOffsetFollowTheSlidersAndHalveAtTwiceTheFit) {
    open();
    const double L = kPW;
    const double fit = canvas().fitScale();
    struct Case {
        float slider;
        double zoomOverFit;
        double brush, offset; // in photo points before the zoom factor
    } cases[] = {
        {0.0f, 1, 0.07 * L, 0.0},      {0.5f, 1, 0.335 * L, 0.5 * L}, {1.0f, 1, 0.6 * L, L},
        {0.5f, 2, 0.335 * L, 0.5 * L}, {1.0f, 2, 0.6 * L, L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slider " << c.slider << " zoom x" << c.zoomOverFit);
        editor->sizeSlider->setValue(c.slider);
        editor->sizeSliderBtnPressed();
        editor->offsetSlider->setValue(c.slider);
        editor->offsetSliderBtnPressed();
        EXPECT_EQ(editor->sizePercent->text(), std::to_string(static_cast<int>(c.slider * 100)));
        // The order matters: the sliders are set first, then the zoom, and the metrics are worked
        // out last from the zoom the scroll view really holds.
        canvas().scrollView->setZoomScale(fit * c.zoomOverFit);
        canvas().updateBrushMetrics(canvas().scrollView->zoomScale());
        // The minimum zoom is half the fit, so k is 0.5 at the fit and 0.25 at twice the fit. A
        // middle slider gives 67 x 0.5 = 33.5 points, then 16.75. Multiplied by the zoom, both
        // come to 67 x fit / 2 on screen, which is why the last check has no zoom factor in it.
        const double k = 0.5 / c.zoomOverFit; // minimum zoom (fit / 2) over the zoom
        EXPECT_NEAR(*drawing().brushSizeInPixel, c.brush * k, 1e-3);
        EXPECT_NEAR(*drawing().offsetDistanceInPixel, c.offset * k, 1e-3);
        // On screen the brush circle keeps its size whatever the zoom.
        EXPECT_NEAR(drawing().brushCircleView->frame().size.width * canvas().scrollView->zoomScale(),
                    c.brush * fit / 2, 1e-2);
    }
}

// The two photos have the same shape, so the fit of the smaller is ten times that of the larger.
// That puts one on each side of the switch between the two upper limits.
TEST_F(MaskEditorFixture, ZoomStaysBetweenHalfTheFitAndSixTimesTheFitOrTwenty) {
    struct Case {
        int w, h;
    } photos[] = {{kPW, kPH}, {20, 10}}; // 6 x fit below 20, then above it
    for (const auto& p : photos) {
        SCOPED_TRACE(testing::Message() << p.w << "x" << p.h);
        open(photo(p.w, p.h), halfMask(p.w, p.h));
        const double fit = canvas().fitScale();
        auto& sv = *canvas().scrollView;
        EXPECT_NEAR(sv.minimumZoomScale, fit / 2, 1e-9);
        EXPECT_NEAR(sv.zoomScale(), fit, 1e-9);
        // Ten times the fit lies beyond either upper limit and a tenth of it below the lower one,
        // so both calls show the clamping and not the value asked for.
        sv.setZoomScale(fit * 10);
        EXPECT_NEAR(sv.zoomScale(), std::min(6 * fit, 20.0), 1e-6);
        sv.setZoomScale(fit / 10);
        EXPECT_NEAR(sv.zoomScale(), fit / 2, 1e-6);
        // Closes this editor and lets the dismissal finish, because the next round calls open()
        // again with a new host and editor.
        editor->crossBtnPressed();
        advance(1);
    }
}

// Fitting is checked by shape: a 2:1 photo and a 3:10 one, so that width limits one case and
// height the other.
TEST_F(MaskEditorFixture, ThePhotoSitsFittedInTheMiddleOfTheCanvasWithTheCheckerboardBehindIt) {
    struct Case {
        int w, h;
    } photos[] = {{kPW, kPH}, {60, 200}}; // wider and taller than the canvas
    for (const auto& p : photos) {
        SCOPED_TRACE(testing::Message() << p.w << "x" << p.h);
        open(photo(p.w, p.h), halfMask(p.w, p.h));
        auto& c = canvas();
        const auto area = c.bounds();
        // Converted into the canvas's own coordinates, so the zoom and the scroll position are
        // part of the rectangle compared with the visible area.
        const auto shown = c.canvasView->convertRectTo(c.canvasView->bounds(), &c);
        EXPECT_NEAR(shown.midX(), area.midX(), 0.5);
        EXPECT_NEAR(shown.midY(), area.midY(), 0.5);
        // Fitted: one side meets the canvas, the other stays inside it.
        EXPECT_TRUE(std::abs(shown.width() - area.width()) < 0.5 ||
                    std::abs(shown.height() - area.height()) < 0.5);
        EXPECT_LE(shown.width(), area.width() + 0.5);
        EXPECT_LE(shown.height(), area.height() + 0.5);
        ASSERT_FALSE(c.canvasView->subviews().empty());
        // The first subview is the rearmost one, so front() of the list is the view at the back of
        // the stack.
        auto pattern = std::dynamic_pointer_cast<platform::ui::ImageView>(c.canvasView->subviews().front());
        ASSERT_TRUE(pattern) << "the checkerboard lies behind the photo";
        EXPECT_EQ(pattern->frame(), c.canvasView->bounds());
        editor->crossBtnPressed();
        advance(1);
    }
}

// The expected count is five dabs per brush width moved, held between 25 and 50. A move of 700
// with brush 100 gives 700 / 100 x 5 = 35, and 2000 would give 100 but stops at 50. The end point
// also moves by a third in y: the straight length would be about 738 and give more than 35, so the
// count follows the x distance here. The sign of the move does not matter, and a zero brush gets
// the lower limit.
TEST(MaskEditingDabs, EveryMoveMakesTwentyFiveToFiftyDabs) {
    struct Case {
        double distance, brush;
        int dabs;
    } cases[] = {{0, 100, 25}, {1, 100, 25}, {700, 100, 35}, {2000, 100, 50}, {-2000, 100, 50}, {10, 0, 25}};
    for (const auto& c : cases)
        EXPECT_EQ(MaskEditingMetalView::dabCount({0, 0}, {c.distance, c.distance / 3}, c.brush), c.dabs)
            << c.distance << " points, brush " << c.brush;
}

TEST(MaskLoupe, ShowsASquareOfTwoPointEightFourBrushesAroundTheTouch) {
    auto loupe = platform::ui::make<tintora::MagnifyingMetalView>(platform::ui::Rect(0, 0, 108, 108));
    // The touch is at pixel (512, 256) of a 1024 x 512 picture, with the reciprocal sizes passed
    // in. A brush of 40 shows 2.84 x 40 = 113.6 pixels each way, so u runs from about 0.445 to
    // 0.555 and v from about 0.389 to 0.611.
    loupe->updateCoordinates(512, 256, 1.0 / 1024, 1.0 / 512, 40);
    ASSERT_EQ(loupe->textureCoordinate.size(), 8u);
    const auto& t = loupe->textureCoordinate;
    // (left, bottom), (right, bottom), (left, top), (right, top): upright.
    EXPECT_NEAR(t[2] - t[0], 113.6 / 1024, 1e-6);
    // Bottom minus top is positive because v grows downwards in the texture, while y grows upwards
    // in the vertex positions.
    EXPECT_NEAR(t[1] - t[5], 113.6 / 512, 1e-6);
    EXPECT_NEAR((t[0] + t[2]) / 2, 0.5, 1e-6);
    EXPECT_NEAR((t[1] + t[5]) / 2, 0.5, 1e-6);
    EXPECT_EQ(loupe->vertexCoordinate, (std::vector<float>{-1, -1, 1, -1, -1, 1, 1, 1}));
}

// The loupe has two places, top left and right. drawingBegan() picks one at once, so its frame is
// read without waiting; drawingMoved() takes time to change places, so the clock runs 0.35 seconds
// before each of those checks.
TEST_F(MaskEditorFixture, LoupeStartsAwayFromTheFingerAndMovesWhenTheFingerComesNear) {
    open();
    auto& c = canvas();
    auto& loupe = *c.magnifyingView;
    const auto right = c.rightMagnifierFrame();
    EXPECT_NEAR(right.origin.x, c.bounds().size.width - 118, 1e-9);
    c.currentTouchLocation = {30, 30}; // inside the top-left place
    c.drawingBegan();
    EXPECT_EQ(loupe.frame(), right);
    c.currentTouchLocation = {200, 300};
    c.drawingBegan();
    EXPECT_EQ(loupe.frame(), c.topMagnifierFrame);
    c.currentTouchLocation = {50, 50}; // the finger reaches the loupe
    c.drawingMoved();
    advance(0.35);
    EXPECT_EQ(loupe.frame(), right);
    c.currentTouchLocation = {right.midX(), right.midY()};
    c.drawingMoved();
    advance(0.35);
    EXPECT_EQ(loupe.frame(), c.topMagnifierFrame);
    // Shown while painting, hidden when the stroke ends.
    stroke({60, 50}, {70, 50});
    EXPECT_TRUE(loupe.isHidden());
    // The loupe is hidden again by now, so the count of presented frames is what shows that it was
    // drawn during the stroke.
    EXPECT_GT(loupe.drawingView->metalLayer->presentedCount(), 0);
}

TEST_F(MaskEditorFixture, DoneUntouchedHandsBackTheIncomingMaskStretchedToTheMaskSize) {
    open();
    editor->doneBtnPressed();
    ASSERT_EQ(host->calls, 1);
    ASSERT_TRUE(host->receivedImage);
    // Compares the shared pointers, not the pixels: Done passes on the texture the canvas paints
    // into.
    EXPECT_EQ(host->received, drawing().maskTexture()); // the canvas's own texture
    EXPECT_EQ(host->receivedImage->pixelWidth(), 1024);
    EXPECT_EQ(host->receivedImage->pixelHeight(), 1024);
    // The 200 x 100 half mask stretched to 1024 x 1024: its left half (source columns 0..99)
    // covers output columns 0..511, so every row is black up to a few columns short of 512,
    // white from a few past it, and only climbs in between.
    const auto& out = *host->receivedImage;
    int wrongLevel = 0, notGrey = 0, notOpaque = 0, falling = 0;
    // Samples 15 rows, 0 to 1022. Mismatches are counted and checked after the loops, so a failure
    // reports one total for each rule instead of a message for each pixel.
    for (int y = 0; y < 1024; y += 73)
        for (int x = 0; x < 1024; ++x) {
            const auto* p = out.pixelAt(x, y);
            // One source column covers 1024 / 200 = 5.12 output columns, so the centres of source
            // columns 99 and 100 land near 509.4 and 514.6. Columns 506 to 517 leave room for that
            // blend; -1 marks them as having no fixed level, and only the other rules apply there.
            const int expected = x < 506 ? 0 : x > 517 ? 255 : -1;
            wrongLevel += expected >= 0 && p[0] != expected;
            notGrey += p[0] != p[1] || p[1] != p[2];
            notOpaque += p[3] != 255;
            // Testing x > 0 first keeps the look at the left neighbour inside the row.
            falling += x > 0 && p[0] < out.pixelAt(x - 1, y)[0];
        }
    EXPECT_EQ(wrongLevel, 0);
    EXPECT_EQ(notGrey, 0);
    EXPECT_EQ(notOpaque, 0);
    EXPECT_EQ(falling, 0);
    advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

// A stroke is made first, so there is a changed mask that the cross has to keep to itself.
TEST_F(MaskEditorFixture, CrossClosesWithoutHandingAnythingBack) {
    open();
    editor->drawBtnPressed();
    stroke({150, 50}, {170, 50});
    editor->crossBtnPressed();
    advance(1);
    EXPECT_EQ(host->calls, 0);
    EXPECT_FALSE(host->presentedViewController());
}

// The tools work on the mask in the opposite sense to their names: drawing subject removes white
// from the mask, and erasing subject draws white into it. Each half of the photo gets one stroke
// with the tool that reverses it.
TEST_F(MaskEditorFixture, DrawMakesBackgroundSubjectAndTheEraserTheReverse) {
    open();
    const auto before = maskBytes();
    ASSERT_EQ(maskAt(before, 160, 50), 255);
    ASSERT_EQ(maskAt(before, 40, 50), 0);

    editor->drawBtnPressed(); // paints subject (black)
    EXPECT_EQ(*drawing().drawingMode, tintora::MaskDrawer::OperationType::remove);
    stroke({150, 50}, {170, 50});
    // The 20 point stroke is split into moves of 5 points, short against the 33.5 point brush, so
    // the last move gets the lower limit of 25 dabs.
    EXPECT_EQ(drawing().lastDabCount(), 25);
    auto after = maskBytes();
    EXPECT_LT(maskAt(after, 160, 50), 20);
    EXPECT_EQ(maskAt(after, 195, 5), 255); // away from the stroke
    EXPECT_EQ(maskAt(after, 40, 50), 0);

    editor->eraserBtnPressed(); // paints background (white)
    EXPECT_EQ(*drawing().drawingMode, tintora::MaskDrawer::OperationType::draw);
    stroke({30, 50}, {50, 50});
    after = maskBytes();
    EXPECT_GT(maskAt(after, 40, 50), 235);
    EXPECT_LT(maskAt(after, 160, 50), 20);

    editor->doneBtnPressed();
    ASSERT_EQ(host->calls, 1);
    // Byte equality with the last reading shows that Done adds no further change to the painted
    // mask.
    EXPECT_EQ(host->receivedImage->pixels(), after);
}

// An Ended with no Began or Changed before it stands for a tap. The offset circle goes to the
// finger and the brush circle sits above it by the offset.
TEST_F(MaskEditorFixture, ATapMovesTheCirclesAndPaintsNothing) {
    open();
    const auto before = maskBytes();
    const double o = *drawing().offsetDistanceInPixel;
    drawing().handleTouch(platform::ui::GestureState::Ended, {120, 40 + o});
    EXPECT_EQ(drawing().brushCircleView->center(), Point(120, 40));
    EXPECT_EQ(drawing().offsetCircleView->center(), Point(120, 40 + o));
    // And a real tap on the screen, through the recognisers.
    tapView(canvas());
    advance(0.5);
    EXPECT_EQ(maskBytes(), before);
}

TEST_F(MaskEditorFixture, AFingerStrokeOnTheScreenPaintsOnce) {
    open();
    editor->drawBtnPressed();
    // With no offset the paint point is right under the finger, so the window points of the drag
    // are also the points painted.
    editor->offsetSlider->setValue(0);
    editor->offsetSliderBtnPressed();
    const auto before = maskBytes();
    // Opening the editor may already have presented frames, so only the difference counts.
    const int framesBefore = drawing().drawingLayer->presentedCount();
    // Across the background half, in window points.
    const Point a = drawing().convertPointTo(Point(130, 50), nullptr);
    const Point b = drawing().convertPointTo(Point(180, 50), nullptr);
    drag(a, b, 10);
    advance(0.5);
    // One frame per move at most: the screen's and the canvas's recognisers never both paint.
    const int frames = drawing().drawingLayer->presentedCount() - framesBefore;
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 10);
    const auto after = maskBytes();
    EXPECT_NE(after, before);
    EXPECT_LT(maskAt(after, 160, 50), 20);
    // The screen shows the mask as a red tint over the photo.
    auto shown = drawing().drawingLayer->lastPresentedImage();
    ASSERT_TRUE(shown);
    const auto* subject = shown->pixelAt(20, 20);
    const auto* source = editor->image->pixelAt(20, 20);
    // The source pixel here has red 200 and blue 60. A red tint may lower red by no more than one
    // step but has to lower blue.
    EXPECT_GT(subject[2], source[2] - 2);
    EXPECT_LT(subject[0], source[0]);
}

// Painting updates the kept picture piece by piece, so a wrong update area would leave stale
// pixels behind. The corner stroke starts 5 points from the left and bottom edges, where the dabs
// reach past the photo and the area has to be cut off.
TEST_F(MaskEditorFixture, StrokesOnALargePhotoRedrawOnlyWhatTheyTouchAndShowAtTheScreensSize) {
    // 1200 x 600 fitted into the phone's canvas area: fewer pixels on screen than in the photo.
    open(photo(1200, 600), halfMask(1200, 600));
    auto& d = drawing();
    const auto shown = d.onScreenPixelSize({1200, 600});
    ASSERT_LT(shown.width, 1200);
    auto frame = d.drawingLayer->lastPresentedImage();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixelWidth(), int(shown.width));
    // Strokes of both tools, one across the subject's edge and one at a corner.
    editor->drawBtnPressed();
    stroke({700, 300}, {900, 320});
    editor->eraserBtnPressed();
    stroke({550, 100}, {650, 500});
    stroke({5, 595}, {30, 560}, 2);
    // The loupe's picture equals the whole picture drawn afresh from the painted mask.
    auto& res = RenderingResources::shared();
    auto fresh = res.makeTargetTexture(1200, 600);
    tintora::ImageMaskingDrawer().draw(d.imageTexture, d.maskTexture(), fresh);
    const auto kept = res.makeImage(d.finalTexture, true), full = res.makeImage(fresh, true);
    ASSERT_TRUE(kept && full);
    int worst = 0;
    for (std::size_t i = 0; i < full->pixels().size(); ++i)
        worst = std::max(worst, std::abs(int(kept->pixels()[i]) - int(full->pixels()[i])));
    // One level of difference is allowed between the picture kept up to date in parts and the one
    // drawn in a single pass.
    EXPECT_LE(worst, 1);
    // Guards the comparison above: if neither picture carried the mask they would still agree, so
    // the result must also differ from the bare photo.
    EXPECT_NE(full->pixels(), res.makeImage(res.makeTexture(photo(1200, 600)), true)->pixels());
    // The screen's picture stays at the screen's size.
    frame = d.drawingLayer->lastPresentedImage();
    EXPECT_EQ(frame->pixelWidth(), int(shown.width));
    EXPECT_EQ(frame->pixelHeight(), int(shown.height));
}

TEST_F(MaskEditorFixture, CompareShowsThePhotoWithOneHapticUntilReleasedOrBackgrounded) {
    open();
    // The counters are shared by the whole process, so they are cleared before any press is
    // counted.
    platform::ui::ImpactFeedbackGenerator::resetCounts();
    auto& preview = *canvas().previewView;
    EXPECT_TRUE(preview.isHidden());
    struct Step {
        const char* name;
        std::function<void()> release;
    } steps[] = {
        {"release", [&] { editor->compareTouchUpButtonPressed(); }},
        {"drag off", [&] { editor->compareDragOutsideButtonPressed(); }},
        {"background",
         [&] {
             platform::foundation::NotificationCenter::defaultCenter().post(
                 platform::ui::Application::DidEnterBackgroundNotification);
         }},
    };
    int impacts = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        editor->compareTouchDownButtonPressed();
        // Each press adds one heavy impact. A release that added another would show up at the next
        // round's check.
        ++impacts;
        EXPECT_FALSE(preview.isHidden());
        EXPECT_EQ(platform::ui::ImpactFeedbackGenerator::impactCount(
                      platform::ui::ImpactFeedbackGenerator::Style::Heavy),
                  impacts);
        s.release();
        EXPECT_TRUE(preview.isHidden());
    }
    // Through the button itself: held, then lifted.
    const Point c = editor->compareBtnOutlet->convertPointTo(Point(22, 22), nullptr);
    window->injectTouch(1, platform::ui::TouchPhase::Began, c);
    advance(0.1);
    EXPECT_FALSE(preview.isHidden());
    window->injectTouch(1, platform::ui::TouchPhase::Ended, c);
    // Checked without running the clock, so the photo has to disappear while the lift itself is
    // being handled.
    EXPECT_TRUE(preview.isHidden());
    // Three rounds and this press make 4.
    EXPECT_EQ(platform::ui::ImpactFeedbackGenerator::impactCount(), impacts + 1);
}

// The stroke comes first so that the painted mask differs from the incoming one; falling back to
// the incoming mask would then fail the comparison as well.
TEST_F(MaskEditorFixture, AutomaticMaskOnAFacelessPhotoAlertsAndKeepsThePaintedMask) {
    open();
    editor->drawBtnPressed();
    stroke({150, 50}, {170, 50});
    const auto painted = maskBytes();
    editor->autoBtnPressed();
    advance(1.0);
    auto alert = std::dynamic_pointer_cast<platform::ui::AlertController>(editor->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Please select an image with Face");
    EXPECT_EQ(maskBytes(), painted);
    // The progress overlay is gone and the screen takes touches.
    ASSERT_TRUE(editor->progressHUD());
    EXPECT_FALSE(editor->progressHUD()->superview());
    EXPECT_TRUE(editor->view()->userInteractionEnabled);
}

// Also fixes the starting position of both sliders at the middle, which the stroke tests rely on
// for their default brush and offset.
TEST_F(MaskEditorFixture, UndoAndRedoAreShownDisabledAndEdgesDeferSystemGestures) {
    open();
    EXPECT_FALSE(editor->undoBtnOutlet->isEnabled());
    EXPECT_FALSE(editor->redoBtnOutlet->isEnabled());
    EXPECT_EQ(editor->preferredScreenEdgesDeferringSystemGestures(),
              platform::ui::RectEdgeBottom | platform::ui::RectEdgeRight);
    EXPECT_EQ(editor->sizePercent->text(), "50");
    EXPECT_EQ(editor->offsetPercent->text(), "50");
}

} // namespace masktest
