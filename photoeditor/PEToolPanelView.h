#pragma once
// The bottom panel of a photo-editor tool: its tab bar and Reset, and for the vignette and
// lens-blur tools a slider (thumb "PE_seekbar_control") with its value as a whole number,
// reporting all of them to its owner.

#include "photoeditor/PETabToolbar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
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
                                                         const std::string& identifier,
                                                         std::shared_ptr<PETabToolbar> toolbar = nullptr);
    // Adds the slider (from `minimum` to `maximum`) and its value label below the tabs.
    void addSlider(double minimum, double maximum, const std::string& identifier);
    // The slider at `position` and the label showing it truncated to an integer.
    void showSliderPosition(double position);
    void layoutSubviews() override;
    void tabToolPressed(long index) override;

    std::shared_ptr<PETabToolbar> tabToolBar;
    std::shared_ptr<platform::ui::Button> btnReset;
    long selectedType = 0;
    std::function<void(long)> onTab;
    std::function<void()> onReset;
    std::shared_ptr<platform::ui::Slider> slider;
    std::shared_ptr<platform::ui::Label> valueLabel;
    std::function<void(double)> onSlider;
};

} // namespace tintora
