#pragma once
// One unwrapped line of the attributed text, drawn on the baseline the font's descender
// leaves at the bottom of the view.

#include "platform/ui/Label.h"

namespace tintora {

class CustomTextLabel : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "CustomTextLabel"; }
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

protected:
    // Draws the line stretched to `justifyTo` when it is positive.
    void drawLine(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect, double justifyTo);
};

} // namespace tintora
