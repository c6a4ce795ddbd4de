#pragma once
// The banner that slides down over the visible screen: an optional icon and a text on a
// light band whose bottom corners are rounded.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace tintora {

class CustomTopAlertView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<CustomTopAlertView> create(const platform::ui::Rect& frame = {});

    std::string className() const override { return "CustomTopAlertView"; }
    void didCreate() override;
    void layoutSubviews() override;

    // A given text shows the label with it, none hides it; the same for the image.
    void configure(platform::ui::ImagePtr image, const std::optional<std::string>& text);

    std::weak_ptr<platform::ui::ImageView> alertImageView;
    std::weak_ptr<platform::ui::Label> alertLabel;
    platform::ui::Color defaultBackgroundColor{236 / 255.0, 247 / 255.0, 1.0, 1.0};
    platform::ui::Color defaultAletTextColor{11 / 255.0, 13 / 255.0, 15 / 255.0, 1.0};

private:
    platform::ui::ViewPtr m_content;
};

} // namespace tintora
