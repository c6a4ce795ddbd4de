#pragma once
// A screen's content view pinned to its superview's safe area on a device with a notch,
// with a red filler above and a green filler below. Our views have no constraint solver:
// the frames are set from the safe area and kept by autoresizing.

#include "platform/ui/View.h"

namespace tintora {

class VRNParentView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<VRNParentView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNParentView>(frame);
    }
    std::string className() const override { return "VRNParentView"; }
    platform::ui::ViewPtr viewTopArea, viewBottomArea;
    // Must already sit in its superview.
    void awakeFromNib() { applyAutolayout(); }
    void applyAutolayout();
    void layoutSubviews() override;
};

} // namespace tintora
