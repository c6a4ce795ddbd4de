#pragma once
// A DraggingView used to draw the cells of the small shape previews of the layout lists.

#include "collage/DraggingView.h"

namespace tintora {

class DrawingHelperView : public DraggingView {
public:
    using DraggingView::DraggingView;
    static std::shared_ptr<DrawingHelperView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<DrawingHelperView>(frame);
    }
    std::string className() const override { return "DrawingHelperView"; }
};

} // namespace tintora
