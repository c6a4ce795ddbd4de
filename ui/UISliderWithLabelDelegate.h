#pragma once
// Told of every value change the user makes on a labelled slider.

namespace tintora {

class UISliderWithLabelDelegate {
public:
    virtual ~UISliderWithLabelDelegate() = default;
    virtual void sliderWithLabelValueChanged(float value) = 0;
};

} // namespace tintora
