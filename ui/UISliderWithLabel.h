#pragma once
// A slider with a value label showing a percentage or degrees; user moves go to a delegate.

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "ui/UISliderWithLabelDelegate.h"

#include <memory>

namespace tintora {

class UISliderWithLabel : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<UISliderWithLabel> create(const platform::ui::Rect& frame) {
        return platform::ui::make<UISliderWithLabel>(frame);
    }
    std::string className() const override { return "UISliderWithLabel"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::Label> sliderValue;
    std::shared_ptr<platform::ui::Slider> slider;
    platform::ui::ViewPtr mainView;
    std::weak_ptr<UISliderWithLabelDelegate> uiSliderDelegate;

    void sliderChanged(platform::ui::Slider& sender);
    // Sets the label and the slider without telling the delegate.
    void setValue(float value, bool asDegrees, bool animated);
    static std::string percentText(double value);
    static std::string degreesText(double value);
};

} // namespace tintora
