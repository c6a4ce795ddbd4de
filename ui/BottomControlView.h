#pragma once
// The base of the photo editor's bottom panels: every way of making one ends in
// `commonInit`, which the panels override to build their content.

#include "platform/ui/View.h"

namespace tintora {

class BottomControlView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<BottomControlView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<BottomControlView>(frame);
    }
    std::string className() const override { return "BottomControlView"; }
    void didCreate() override { commonInit(); }
    virtual void commonInit() {}
};

} // namespace tintora
