#pragma once
// What the photo editor's tool panels share: their tab bar and Reset, and for the vignette
// and lens-blur tools a slider (thumb "PE_seekbar_control") with its value as a whole
// number below the tabs, laid out as the tune panel is. The panels themselves
// (CurveTuneView, VignetteView, LensBlurView) say what a tab, the slider and Reset do.

#include "photoeditor/PETabToolbar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "ui/BottomControlView.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class PEToolPanelView : public BottomControlView, public VRNTabToolbarDelegate {
public:
    using BottomControlView::BottomControlView;
    std::string className() const override { return "PEToolPanelView"; }
    void layoutSubviews() override;
    void tabToolPressed(long index) override;

    std::shared_ptr<PETabToolbar> tabToolBar;
    std::shared_ptr<platform::ui::Button> btnReset;
    std::shared_ptr<platform::ui::Slider> slider;
    std::shared_ptr<platform::ui::Label> valueLabel;
    long selectedType = 0;

protected:
    // Fills `host` with the panel: the tab bar (its delegate is the panel), Reset, and the
    // first tab pressed.
    void buildInView(const platform::ui::ViewPtr& host, std::shared_ptr<PETabToolbar> toolbar,
                     const std::string& identifier);
    // Adds the slider (from `minimum` to `maximum`) and its value label below the tabs.
    void addSlider(double minimum, double maximum, const std::string& identifier);
    // The slider at `position` and the label showing it truncated to an integer.
    void showSliderPosition(double position);
    // Sizes the tab bar to `area` (its scrollable content too) and puts it there; the caller
    // selects the tab afterwards (the rebuilt buttons have none selected).
    void placeTabToolBar(const platform::ui::Rect& area);
    virtual void resetTouched() {}
    virtual void sliderValueChanged(double position) { (void)position; }
};

} // namespace tintora
