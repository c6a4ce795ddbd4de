#pragma once
// A button whose title stands left of its image; the two layout rules shorten the title
// when both do not fit.

#include "platform/ui/Button.h"

namespace mediapicker {

class CustomAlbumButton : public platform::ui::Button {
public:
    using Button::Button;
    std::string className() const override { return "CustomAlbumButton"; }
    platform::graphics::Size size;
    double flTitleOrigin = 0;
    double flImageWidth = 0;

    // `standardImage` is the button's usual image rectangle, `titleSize` the title measured
    // in its font, `imageInsets` its image edge insets.
    platform::graphics::Rect imageRectForContentRect(const platform::graphics::Rect& content,
                                                     const platform::graphics::Rect& standardImage,
                                                     platform::graphics::Size titleSize,
                                                     const platform::graphics::EdgeInsets& imageInsets);
    platform::graphics::Rect titleRectForContentRect(const platform::graphics::Rect& standardTitle) const;
};

} // namespace mediapicker
