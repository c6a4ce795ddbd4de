#pragma once
// The panel of a photo-editor tool that has no controls of its own yet: its tab bar and
// Reset, reporting both to its owner.

#include "photoeditor/PETabToolbar.h"

#include "platform/ui/Button.h"
#include "ui/BottomControlView.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class PEToolPanelView : public BottomControlView, public VRNTabToolbarDelegate {
public:
    using BottomControlView::BottomControlView;
    std::string className() const override { return "PEToolPanelView"; }
    // A panel with these tab titles in `host`, filling it.
    static std::shared_ptr<PEToolPanelView> createInView(const platform::ui::ViewPtr& host,
                                                         const std::vector<std::string>& titles,
                                                         const std::string& identifier);
    void layoutSubviews() override;
    void tabToolPressed(long index) override;

    std::shared_ptr<PETabToolbar> tabToolBar;
    std::shared_ptr<platform::ui::Button> btnReset;
    long selectedType = 0;
    std::function<void(long)> onTab;
    std::function<void()> onReset;
};

} // namespace tintora
