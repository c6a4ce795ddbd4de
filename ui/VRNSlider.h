#pragma once
// The panels' white slider with a faint track and a touch area grown by 10 points on the
// left and right and 15 at the top and bottom, so the thin control is easy to grab.

#include "platform/ui/Slider.h"

namespace tintora {

class VRNSlider : public platform::ui::Slider {
public:
    using Slider::Slider;
    static std::shared_ptr<VRNSlider> create(const platform::ui::Rect& frame = platform::ui::Rect(0, 0, 200,
                                                                                                  31)) {
        return platform::ui::make<VRNSlider>(frame);
    }
    std::string className() const override { return "VRNSlider"; }
    void didCreate() override;
    bool pointInside(platform::ui::Point p, const platform::ui::Event* event) const override;
    void setThumbImageSize(platform::ui::Size size);
    static platform::graphics::ImagePtr imageWithImage(const platform::graphics::ImagePtr& image,
                                                       platform::ui::Size size);

    static constexpr double kHorizontalTouchMargin = 10;
    static constexpr double kVerticalTouchMargin = 15;
};

} // namespace tintora
