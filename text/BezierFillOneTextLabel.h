#pragma once
// A banner: a band in `colorToUse` with a notch half its height deep at each end, and the
// text either in `colorToUseInverse` on it or cut out of it (inverted or masked), so what
// lies beneath shows through the letters.

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Label.h"

namespace tintora {

class BezierFillOneTextLabel : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "BezierFillOneTextLabel"; }
    void didCreate() override;

    platform::graphics::BezierPath pathToFill;
    platform::graphics::Color colorToUse = platform::graphics::Color::black();
    platform::graphics::Color colorToUseInverse = platform::graphics::Color::white();
    bool isInvert = false;
    bool boolTextMasked = false;
    bool boolDrawTextInRect = false;

    static platform::graphics::BezierPath bezierPathFromSize(platform::graphics::Size size);
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace tintora
