#pragma once
// A side-menu button with a 47-point image left of a bold title, the pair centred across
// the button: "Contact". AllButtonInstagram shares the layout with its two-line title.

#include "app/AllCustomButtonWithShadow.h"

#include <string>

namespace tintora {

class AllButtonContact : public AllCustomButtonWithShadow {
public:
    static constexpr double kImageSide = 47;
    static constexpr double kTitleFontSize = 12;
    static constexpr const char* kTitleColorHex = "383838";

    using AllCustomButtonWithShadow::AllCustomButtonWithShadow;
    std::string className() const override { return "AllButtonContact"; }
    void didCreate() override;

    virtual std::string getText() const { return "Contact"; }
    virtual std::string getImageName() const { return "ALL_contact"; }
    // Sets the title and image and measures the title.
    virtual void configureView();
    platform::graphics::Rect imageRectForContentRect(const platform::graphics::Rect& contentRect);
    platform::graphics::Rect titleRectForContentRect(const platform::graphics::Rect& contentRect);
    void layoutSubviews() override;

    platform::graphics::Rect imageRect;
    platform::graphics::Rect titleRect;
    double gap = 0;

protected:
    void measureTitle();
};

} // namespace tintora
