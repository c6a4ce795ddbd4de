#pragma once
// A screen's content view that, on a device with a notch, moves itself clear of the top
// 44 and bottom 34 points and adds filler views in those strips.

#include "platform/ui/View.h"

namespace tintora {

class VRNResizeParentView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<VRNResizeParentView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<VRNResizeParentView>(frame);
    }
    std::string className() const override { return "VRNResizeParentView"; }
    platform::ui::ViewPtr viewTopArea, viewBottomArea;
    // Called once by the owning screen after its view is laid out.
    void applyResizedSafeArea();
};

} // namespace tintora
