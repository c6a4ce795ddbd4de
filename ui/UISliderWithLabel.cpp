/*
 * Lays out a slider with a value label to its right and keeps the two in step. User moves arrive
 * through sliderChanged, which updates the label and then the delegate; code sets both through
 * setValue.
 */
#include "ui/UISliderWithLabel.h"

#include <cmath>
#include <cstdio>

namespace tintora {

using namespace platform::ui;

void UISliderWithLabel::didCreate() {
    const Rect b = bounds();
    mainView = View::create(b);
    mainView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    mainView->accessibilityIdentifier = "mainView";
    addSubview(mainView);
    // At a width of 300 the slider spans 8 to 244 and the label 248 to 296. The clamp stops a
    // narrow view from giving a negative width.
    slider = Slider::create(Rect(8, 0, std::max(0.0, b.width() - 64), b.height()));
    slider->autoresizingMask = FlexibleWidth | FlexibleHeight;
    slider->accessibilityIdentifier = "slider";
    // The handler holds a bare this, so the slider must not send events once this view is gone.
    slider->addTarget([this](Control& c) { sliderChanged(static_cast<Slider&>(c)); },
                      ControlEventValueChanged);
    mainView->addSubview(slider);
    sliderValue = Label::create("0", Rect(std::max(0.0, b.width() - 52), 0, 48, b.height()));
    sliderValue->autoresizingMask = FlexibleLeftMargin | FlexibleHeight;
    sliderValue->accessibilityIdentifier = "sliderValue";
    sliderValue->setTextColor(Color::white());
    mainView->addSubview(sliderValue);
}

std::string UISliderWithLabel::percentText(double value) {
    // Whole percent; values arrive as floats (0.29f is 0.2899999…), so a hair below a whole
    // percent counts as that percent.
    return std::to_string(long(std::trunc(value * 100 + 1e-4)));
}

std::string UISliderWithLabel::degreesText(double value) {
    char buf[32];
    // The value is a fraction of a full turn: 0.25 shows as 90°.
    std::snprintf(buf, sizeof buf, "%0.0f\u00B0", value * 360);
    return buf;
}

void UISliderWithLabel::sliderChanged(Slider& sender) {
    // User moves write a percentage; a delegate that wants degrees can call setValue from its
    // callback, which runs after this line.
    sliderValue->setText(percentText(float(sender.value())));
    if (auto d = uiSliderDelegate.lock()) d->sliderWithLabelValueChanged(float(sender.value()));
}

void UISliderWithLabel::setValue(float value, bool asDegrees, bool animated) {
    sliderValue->setText(asDegrees ? degreesText(value) : percentText(value));
    slider->setValue(value, animated);
}

} // namespace tintora
