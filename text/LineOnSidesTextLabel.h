#pragma once
// Text with a thin bar in its colour at mid-height on each side, each a tenth of the width.

#include "platform/ui/Label.h"

namespace tintora {

class LineOnSidesTextLabel : public platform::ui::Label {
public:
    using Label::Label;
    std::string className() const override { return "LineOnSidesTextLabel"; }
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
};

} // namespace tintora
