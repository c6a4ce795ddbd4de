#pragma once
// A side-menu button with a 47-point image above a two-line bold title, both centred.
// Subclasses answer their own text and image name.

#include "app/AllCustomButtonWithShadow.h"

namespace tintora {

class AllButtonTutorial : public AllCustomButtonWithShadow {
public:
    static constexpr double kImageSide = 47;
    static constexpr double kTitleFontSize = 12;
    static constexpr const char* kTitleColorHex = "383838";

    using AllCustomButtonWithShadow::AllCustomButtonWithShadow;
    std::string className() const override { return "AllButtonTutorial"; }
    void didCreate() override;

    virtual std::string getText() const { return "Tutorial"; }
    virtual std::string getImageName() const { return "ALL_tutorial"; }

    // Sets the title and image and measures the title (run when the button is made).
    void configureView();
    platform::graphics::Rect imageRectForContentRect(const platform::graphics::Rect& contentRect);
    platform::graphics::Rect titleRectForContentRect(const platform::graphics::Rect& contentRect);
    void layoutSubviews() override;

    platform::graphics::Rect imageRect;
    platform::graphics::Rect titleRect;
    double gap = 0;
};

} // namespace tintora
