/*
 * Sends touches through the window to a picker showing a two-colour image, then compares the
 * reported colours and cross-hair positions with known values. The fixture installs the image and
 * the recording delegate before the picker joins the window. Closing is animated, so tests advance
 * the clock by 0.3 before expecting the picker to be detached.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "platform/graphics/Image.h"
#include "ui/ColorPickerView.h"

using namespace uitest;
using namespace tintora;
using platform::graphics::Image;

namespace {
// The live list holds optionals because a report may carry no colour, whereas a finished selection
// carries a real one.
struct RecordingPickerDelegate : ColorPickerViewDelegate {
    std::vector<std::optional<Color>> live;
    std::vector<Color> finished;
    int cancelled = 0;
    void currentColorSelectionOfColorPicker(const std::optional<Color>& c) override { live.push_back(c); }
    void didFinishColorSelectionOfColorPicker(const Color& c) override { finished.push_back(c); }
    void didCancelColorSelectionOfColorPicker() override { ++cancelled; }
};

// Left half pure red, right half pure blue.
platform::graphics::ImagePtr halves(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(std::size_t(y) * w + x) * 4];
            // Bytes run blue, green, red, alpha. With w = 355 the split is at 177, so x 0 to 176
            // is red through p[2] and x 177 to 354 is blue through p[0].
            p[0] = x < w / 2 ? 0 : 255, p[1] = 0, p[2] = x < w / 2 ? 255 : 0, p[3] = 255;
        }
    return Image::create(w, h, std::move(px));
}

class PickerTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        picker = ColorPickerView::create(Rect(0, 367, 375, 300));
        picker->imgViewColors->setImage(halves(355, 244));
        delegate = std::make_shared<RecordingPickerDelegate>();
        picker->setCustomDelegate(delegate);
        window->addSubview(picker);
    }
    // Touches are injected in window coordinates. The picker starts at y 367, so its point (60,
    // 150) becomes (60, 517).
    Point inWindow(Point p) const { return picker->convertPointTo(p, nullptr); }
    std::shared_ptr<ColorPickerView> picker;
    std::shared_ptr<RecordingPickerDelegate> delegate;
};
} // namespace

TEST_F(PickerTest, TouchOnTheImageReadsTheKnownPixel) {
    tap(inWindow({60, 150}));
    ASSERT_EQ(delegate->live.size(), 1u);
    EXPECT_EQ(delegate->live[0], Color(1, 0, 0, 1));
    EXPECT_FALSE(picker->imgViewCrossHair->isHidden());
    tap(inWindow({300, 150}));
    EXPECT_EQ(delegate->live.back(), Color(0, 0, 1, 1));
    picker->btnDonePressed();
    EXPECT_EQ(delegate->finished, std::vector<Color>{Color(0, 0, 1, 1)});
    advance(0.3);
    EXPECT_EQ(picker->superview(), nullptr);
}

TEST_F(PickerTest, ReadBackIsBoundsChecked) {
    const auto b = picker->bounds();
    EXPECT_TRUE(picker->getPixelColorAtLocation({b.width(), b.height()}))
        << "edges read the last row and column";
    // Points outside the 375 by 300 bounds give no colour rather than that of the nearest edge
    // pixel: here x is 380, then -3, then y is 301.
    EXPECT_FALSE(picker->getPixelColorAtLocation({b.width() + 5, 10}));
    EXPECT_FALSE(picker->getPixelColorAtLocation({-3, 10}));
    EXPECT_FALSE(picker->getPixelColorAtLocation({10, b.height() + 1}));
}

TEST_F(PickerTest, TouchOutsideThenDragFollowsTheClampedPath) {
    // The image's top edge is at y 46, so a touch starting at y 20 misses it and reports nothing,
    // yet later moves of the same touch are followed.
    window->injectTouch(1, TouchPhase::Began, inWindow({100, 20}));
    EXPECT_TRUE(delegate->live.empty());
    EXPECT_TRUE(picker->imgViewCrossHair->isHidden());
    window->injectTouch(1, TouchPhase::Moved, inWindow({100, 10}));
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{100, 46})) << "above the image: its top edge";
    window->injectTouch(1, TouchPhase::Moved, inWindow({420, 100}));
    EXPECT_EQ(picker->imgViewCrossHair->center(), (Point{375, 100}))
        << "beyond the right edge: the picker's edge";
    window->injectTouch(1, TouchPhase::Ended, inWindow({420, 100}));
    // The touch down added nothing, so the two moves and the lift together account for exactly two
    // reports.
    EXPECT_EQ(delegate->live.size(), 2u);
}

TEST_F(PickerTest, DoneWithoutTouchAndCancel) {
    picker->btnDonePressed();
    EXPECT_TRUE(delegate->finished.empty());
    // Done without a colour still closes the picker, and interaction stays blocked until the
    // closing animation has ended.
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());
    advance(0.3);
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    EXPECT_EQ(picker->superview(), nullptr);
    picker->btnCancelPressed();
    EXPECT_EQ(delegate->cancelled, 1);
}
