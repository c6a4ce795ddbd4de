#pragma once
// A box: the bounds filled in `colorToUse` (rounded by the corner radius), with the text in
// `colorToUseInverse` on it or cut out of it, as the banner does.

#include "platform/ui/Label.h"

namespace tintora {

class BoxedTextLabel : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "BoxedTextLabel"; }
    void didCreate() override;

    platform::graphics::Color colorToUse = platform::graphics::Color::black();
    platform::graphics::Color colorToUseInverse = platform::graphics::Color::white();
    bool isInvert = false;
    bool boolTextMasked = false;
    platform::graphics::ImagePtr imgBackground;
    bool boolDrawTextInRect = false;

    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace tintora
