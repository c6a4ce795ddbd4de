#pragma once
// One line of the attributed text stretched to the full width of the view.

#include "text/CustomTextLabel.h"

namespace tintora {

class JustifiedTextLabel : public CustomTextLabel {
public:
    using CustomTextLabel::CustomTextLabel;
    std::string className() const override { return "JustifiedTextLabel"; }
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override {
        drawLine(ctx, rect, rect.width());
    }
};

} // namespace tintora
