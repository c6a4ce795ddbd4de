/*
 * Checks the touch area, colours and track shape of two bare sliders, then follows one value
 * through the labelled slider to its text and its delegate. Touch points are given in window
 * coordinates. Setting a value from code must reach the label alone, while a drag must reach both
 * the label and the recording delegate.
 */
#include "tests/support/platform/UiTestFixture.h"

#include "ui/CustomSlider.h"
#include "ui/UISliderWithLabel.h"
#include "ui/VRNSlider.h"

using namespace uitest;
using namespace tintora;

namespace {
struct RecordingSliderDelegate : UISliderWithLabelDelegate {
    std::vector<float> values;
    void sliderWithLabelValueChanged(float v) override { values.push_back(v); }
};
} // namespace

TEST_F(WidgetTest, VRNSliderTouchAreaGrowsTenSidewaysAndFifteenVertically) {
    auto slider = VRNSlider::create(Rect(50, 300, 200, 31));
    window->addSubview(slider);
    // The slider covers x 50 to 250 and y 300 to 331, so its touch area should span x 40 to 260
    // and y 285 to 346. The points come in pairs, one just inside and one just outside an edge.
    struct Case {
        Point p;
        bool grabs;
    } cases[] = {{{150, 300 - 12}, true},  {{150, 300 - 16}, false}, {{150, 331 + 14}, true},
                 {{150, 331 + 16}, false}, {{50 - 9, 315}, true},    {{50 - 11, 315}, false},
                 {{250 + 9, 315}, true},   {{250 + 11, 315}, false}};
    for (auto& c : cases) {
        auto hit = window->hitTest(c.p, nullptr);
        EXPECT_EQ(hit == slider, c.grabs) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(slider->thumbTintColor, Color::white());
    EXPECT_EQ(slider->maximumTrackTintColor, Color::white(1, 0.2));
}

TEST_F(WidgetTest, CustomSliderTrackIsAFullWidthLine) {
    auto slider = CustomSlider::create(Rect(0, 0, 200, 31));
    const Rect track = slider->trackRectForBounds(slider->bounds());
    EXPECT_EQ(track.x(), 0);
    EXPECT_EQ(track.width(), 200);
    EXPECT_EQ(track.height(), 1);
    EXPECT_EQ(slider->minimumTrackTintColor, CustomSlider::sliderTrackColor());
}

TEST_F(WidgetTest, SliderWithLabelFormatsAndOnlyUserMovesNotify) {
    auto view = UISliderWithLabel::create(Rect(20, 300, 300, 40));
    auto delegate = std::make_shared<RecordingSliderDelegate>();
    view->uiSliderDelegate = delegate;
    window->addSubview(view);
    // Plain text cuts the fraction off, so 25.7 shows as 25; the degree form below shows 0.257 of
    // 360, which is 92.52, as 93.
    view->setValue(0.257f, false, false);
    EXPECT_EQ(view->sliderValue->text(), "25");
    view->setValue(0.257f, true, false);
    EXPECT_EQ(view->sliderValue->text(), "93\u00B0");
    EXPECT_TRUE(delegate->values.empty());

    view->setValue(0, false, false);
    // The drag needs the thumb's place in window coordinates, taken with the value at 0.
    const Point thumb = view->slider->convertPointTo(
        view->slider
            ->thumbRectForBounds(view->slider->bounds(),
                                 view->slider->trackRectForBounds(view->slider->bounds()), 0)
            .center(),
        nullptr);
    drag(thumb, {thumb.x + 100, thumb.y}, 5);
    ASSERT_FALSE(delegate->values.empty());
    EXPECT_FLOAT_EQ(delegate->values.back(), float(view->slider->value()));
    EXPECT_EQ(view->sliderValue->text(), std::to_string(long(float(view->slider->value()) * 100)));
}
