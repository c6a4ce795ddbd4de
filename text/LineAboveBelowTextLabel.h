#pragma once
// Text between two bars in its colour: one over the top fifth of the view, one over the
// bottom tenth; the text drops by a twentieth of the height to sit between them.

#include "platform/ui/Label.h"

namespace tintora {

class LineAboveBelowTextLabel : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "LineAboveBelowTextLabel"; }
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace tintora
