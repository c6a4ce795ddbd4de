#pragma once
// A container that lets touches fall through to the views behind it, except where one of
// its visible, interactive children lies under the finger.

#include "platform/ui/View.h"

namespace tintora {

class TouchIgnorableView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<TouchIgnorableView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<TouchIgnorableView>(frame);
    }
    std::string className() const override { return "TouchIgnorableView"; }

    platform::ui::ViewPtr hitTest(platform::ui::Point p, const platform::ui::Event* event) override;
};

} // namespace tintora
