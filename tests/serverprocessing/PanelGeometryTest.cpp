// The before/after panel's geometry: the fit, the centring, and the divider, handle and
// badges that keep their screen sizes and stay inside the visible part while zooming.

#include "tests/support/AppHarness.h"

#include "platform/net/Reachability.h"
#include "serverprocessing/CanvasPanelView.h"
#include "serverprocessing/ImageRequestModel.h"
#include "serverprocessing/ModelAlert.h"

#include <gtest/gtest.h>

namespace tintora::testing {
namespace {

using namespace platform::ui;

class PanelGeometryTest : public ::testing::Test {
protected:
    AppHarness harness;
    std::shared_ptr<CanvasPanelView> panel;

    void SetUp() override {
        harness.launch();
        panel = make<CanvasPanelView>(Rect(0, 0, 375, 500));
        harness.window().addSubview(panel);
    }
    void TearDown() override { panel->removeFromSuperview(); }

    void show(int w, int h, bool output = true) {
        auto model = ImageRequestModel::create(platform::graphics::Image::blank(w, h));
        if (output) model->outputImage = platform::graphics::Image::blank(w, h);
        panel->inputOutputPairModel = model;
        panel->isInitialized = false;
        panel->setNeedsLayout();
        panel->layoutIfNeeded();
        panel->canvasView->layoutIfNeeded();
        panel->canvasView->gestureView->layoutIfNeeded();
        panel->canvasView->gestureView->indicatorView->layoutIfNeeded();
    }
    // A view's frame in panel points.
    Rect onScreen(const View& v) const { return v.convertRectTo(v.bounds(), panel.get()); }
    GestureView& gesture() const { return *panel->canvasView->gestureView; }
};

TEST_F(PanelGeometryTest, FitsCentresAndZoomsToFour) {
    struct Case {
        int w, h;
        double zoom, horizontalInset, verticalInset;
    };
    for (const Case& c :
         std::vector<Case>{{1000, 500, 0.375, 0, 156.25}, {500, 1000, 0.5, 62.5, 0}, {375, 500, 1.0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        show(c.w, c.h);
        EXPECT_DOUBLE_EQ(panel->minScale, c.zoom);
        EXPECT_DOUBLE_EQ(panel->scrollView->zoomScale(), c.zoom);
        EXPECT_DOUBLE_EQ(panel->scrollView->minimumZoomScale, c.zoom);
        EXPECT_DOUBLE_EQ(panel->scrollView->maximumZoomScale, 4);
        EXPECT_DOUBLE_EQ(panel->scrollView->contentInset().top, c.verticalInset);
        EXPECT_DOUBLE_EQ(panel->scrollView->contentInset().left, c.horizontalInset);
    }
}

TEST_F(PanelGeometryTest, DividerHandleAndBadgesKeepTheirScreenSizesAtAnyZoom) {
    show(1000, 500);
    for (double z : {0.375, 1.0, 2.0}) {
        SCOPED_TRACE(z);
        panel->scrollView->setZoomScale(z);
        panel->scrollViewDidScroll(panel->scrollView.get());
        auto& g = gesture();
        EXPECT_NEAR(onScreen(*g.indicatorView).width(), 44, 1e-6);
        EXPECT_NEAR(onScreen(*g.indicatorView->circularImageView).width(), 44, 1e-6);
        EXPECT_NEAR(onScreen(*g.indicatorView->lineView).width(), 2, 1e-6);
        EXPECT_NEAR(onScreen(*g.afterLabelView).width(), 99, 1e-6);
        EXPECT_NEAR(onScreen(*g.beforeLabelView).height(), 53, 1e-6);
        EXPECT_NEAR(panel->canvasView->cornerRadius() * z, 30, 1e-6);
        // The after badge stays fully inside the visible part, the divider's centre too.
        EXPECT_LE(onScreen(*g.beforeLabelView).maxX(), 375 + 1e-6);
        const double centre = onScreen(*g.indicatorView).midX();
        EXPECT_GE(centre, -1e-6);
        EXPECT_LE(centre, 375 + 1e-6);
    }
}

TEST_F(PanelGeometryTest, DividerStopsAtTheVisibleEdgeAndTheInputFollowsIt) {
    show(1000, 500);
    auto& g = gesture();
    // Far past the right edge: the divider's centre sits on the visible right edge and the
    // input covers the visible width.
    g.moveIndicator(5000);
    panel->canvasView->updateInputWidth(0);
    EXPECT_NEAR(onScreen(*g.indicatorView).midX(), 375, 1e-6);
    EXPECT_NEAR(onScreen(*panel->canvasView->inputImageView).maxX(), 375, 1e-6);
    g.moveIndicator(-5000);
    panel->canvasView->updateInputWidth(0);
    EXPECT_NEAR(onScreen(*g.indicatorView).midX(), 0, 1e-6);
    EXPECT_NEAR(panel->canvasView->inputImageView->frame().width(), 0, 1e-6);
}

// The handle follows the finger up and down the divider, stays whole inside it, and stays
// put for a finger too near the panel's top or bottom edge or with the divider off its left.
TEST_F(PanelGeometryTest, TheHandleMovesUpAndDownTheDividerWithinThePanel) {
    show(375, 500); // zoom 1: divider and panel points agree
    auto& divider = *gesture().indicatorView;
    auto handleTop = [&] { return divider.circularImageView->frame().y(); };
    ASSERT_NEAR(divider.bounds().height(), 500, 1e-6);
    const struct {
        double finger;   // in the divider's points
        double expected; // the handle's top afterwards
    } moves[] = {
        {200, 178}, // centred on the finger
        {10, 178},  // its top would leave the panel: it stays
        {30, 8},    // near the top, still inside
        {470, 448}, // near the bottom
        {480, 456}, // would stick out of the divider: kept whole inside it
        {490, 456}, // the probe 40 below its top leaves the panel: it stays
        {250, 228},
    };
    for (const auto& m : moves) {
        divider.moveHandle(m.finger);
        EXPECT_NEAR(handleTop(), m.expected, 1e-6) << "finger at " << m.finger;
    }
    // The divider pushed off the left edge: the handle does not move.
    gesture().moveIndicator(-5000);
    divider.moveHandle(100);
    EXPECT_NEAR(handleTop(), 228, 1e-6);
}

TEST_F(PanelGeometryTest, OutputOnlyModeShowsNeitherDividerNorBadgesAndANewPairNeedsAReset) {
    panel->comingFromAIArt = true;
    show(600, 400, false);
    EXPECT_TRUE(panel->canvasView->inputImageView->isHidden());
    EXPECT_TRUE(panel->canvasView->gestureView->isHidden());
    EXPECT_TRUE(panel->canvasView->isAIArt);
    // Without an output the input is shown as the output.
    EXPECT_EQ(panel->canvasView->outputImageView->image(), panel->inputOutputPairModel->pairInputImage());

    auto old = panel->canvasView;
    panel->inputOutputPairModel = ImageRequestModel::create(platform::graphics::Image::blank(50, 50));
    panel->setNeedsLayout();
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->canvasView, old) << "the same views until the owner resets isInitialized";
}

TEST(ImageRequestModelTest, ReplaceKeepsOneLevelAndRestoreUndoesIt) {
    AppHarness harness;
    auto a = platform::graphics::Image::blank(4, 4), b = platform::graphics::Image::blank(5, 5),
         c = platform::graphics::Image::blank(6, 6), out = platform::graphics::Image::blank(4, 4);
    auto model = ImageRequestModel::create(a);
    ASSERT_NE(model->bwInputImage, nullptr);
    model->restorePrevious(); // never replaced: nothing changes
    EXPECT_EQ(model->inputImage, a);
    model->outputImage = out;
    model->replaceInput(b);
    model->replaceInput(c);
    EXPECT_EQ(model->outputImage, nullptr);
    EXPECT_EQ(model->prevInputImage, b);
    EXPECT_EQ(model->prevOutputImage, nullptr);
    model->restorePrevious();
    EXPECT_EQ(model->inputImage, b);
    EXPECT_EQ(model->prevInputImage, nullptr);
}

class ModelAlertDelegateRecorder : public ErrorAlertDelegate {
public:
    std::vector<std::string> calls;
    void dismissAlert() override { calls.push_back("dismiss"); }
    void tryAgain() override { calls.push_back("tryAgain"); }
    void goHome() override { calls.push_back("goHome"); }
};

TEST(ModelAlertTest, TryAgainNeedsAConnectionTheOtherButtonsLeave) {
    AppHarness harness;
    harness.launch();
    auto alert = make<ModelAlert>(Rect(0, 0, 375, 667), "Oops", "first", "second");
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->errorMessage->text(), "Oops");
    EXPECT_DOUBLE_EQ(alert->tryAgainBtn->cornerRadius(), alert->tryAgainBtn->frame().height() / 2);
    auto recorder = std::make_shared<ModelAlertDelegateRecorder>();
    alert->errorAlertDelegate = recorder;
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return false; });
    alert->tryAgainBtnPressed();
    EXPECT_TRUE(recorder->calls.empty());
    platform::net::Reachability::setDefaultProbe([](const std::string&) { return true; });
    alert->tryAgainBtnPressed();
    alert->dismissBtnPressed();
    alert->goHomeBtnPressed();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tryAgain", "goHome", "goHome"}));
}

} // namespace
} // namespace tintora::testing
