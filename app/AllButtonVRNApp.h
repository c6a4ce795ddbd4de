#pragma once
// The image-and-title button inside a side-menu app tile: a 47-point image with the title
// to its right, the pair centred across the button. Pressing shrinks the whole tile.

#include "app/AllCustomButtonWithShadow.h"

namespace tintora {

class AllButtonVRNApp : public AllCustomButtonWithShadow {
public:
    static constexpr double kImageSide = 47;

    using AllCustomButtonWithShadow::AllCustomButtonWithShadow;
    std::string className() const override { return "AllButtonVRNApp"; }

    void configureViewForImage(const platform::graphics::ImagePtr& image, const std::string& title);
    platform::graphics::Rect imageRectForContentRect(const platform::graphics::Rect& contentRect);
    platform::graphics::Rect titleRectForContentRect(const platform::graphics::Rect& contentRect);
    // The tile around the button.
    platform::ui::View* getViewForTransform() override { return superview(); }
    void layoutSubviews() override;

    platform::graphics::Rect imageRect;
    platform::graphics::Rect titleRect;
    double gap = 0;
};

} // namespace tintora
