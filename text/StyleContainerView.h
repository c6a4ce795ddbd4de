#pragma once
// The container of one text item on a canvas: a label in the item's font and colour,
// inside the movable, resizable frame every overlay has.

#include "platform/ui/Label.h"
#include "ui/ResizeableContainerView.h"

#include <memory>

namespace tintora {

class StyleContainerView : public ResizeableContainerView {
public:
    using ResizeableContainerView::ResizeableContainerView;
    std::string className() const override { return "StyleContainerView"; }
    void didCreate() override;
    // The label that draws the text (the content view).
    std::shared_ptr<platform::ui::Label> label() const {
        return std::dynamic_pointer_cast<platform::ui::Label>(contentView);
    }
};

} // namespace tintora
