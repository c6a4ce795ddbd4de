/*
 * Extends a blur view with weak references to a title label and two buttons, so the bar itself
 * keeps none of them alive. Code that uses one must lock it first and expect null.
 */
#pragma once
// The blurred top bar of the picker.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/VisualEffectView.h"

#include <memory>

namespace mediapicker {

class PickerNavigationBar : public platform::ui::VisualEffectView {
public:
    using VisualEffectView::VisualEffectView;
    std::string className() const override { return "PickerNavigationBar"; }
    void didCreate() override {
        VisualEffectView::didCreate();
        applyAutoLayout();
    }
    void applyAutoLayout() {}
    std::weak_ptr<platform::ui::Label> lblTitle;
    std::weak_ptr<platform::ui::Button> btnCancel;
    std::weak_ptr<platform::ui::Button> btnCamera;
};

} // namespace mediapicker
