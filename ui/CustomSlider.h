#pragma once
// A slider whose track is a 1-point line across the whole width in the app's track colour.

#include "platform/ui/Slider.h"

namespace tintora {

class CustomSlider : public platform::ui::Slider {
public:
    using Slider::Slider;
    static std::shared_ptr<CustomSlider>
    create(const platform::ui::Rect& frame = platform::ui::Rect(0, 0, 200, 31)) {
        return platform::ui::make<CustomSlider>(frame);
    }
    std::string className() const override { return "CustomSlider"; }
    void didCreate() override;
    platform::ui::Rect trackRectForBounds(const platform::ui::Rect& bounds) const override;
    // The asset colour "slider_track_color".
    static platform::ui::Color sliderTrackColor();
};

} // namespace tintora
