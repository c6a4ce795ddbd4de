#pragma once
// The lens-blur tool's panel and model: the three records ("Blur", "Transition",
// "Vignette"), a slider from 0 to 100 on every tab with its value, and Reset. The slider
// stores position / 100 in the selected record and tells the lens-blur controller.

#include "photoeditor/PEToolPanelView.h"
#include "photoeditor/model/LensBlurControl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class LensBlurViewDelegate {
public:
    virtual ~LensBlurViewDelegate() = default;
    virtual void lensBlurSliderValueChanged(std::int64_t type, double value) = 0;
    virtual void onResetButtonClicked() = 0;
};

class LensBlurView : public PEToolPanelView {
public:
    using PEToolPanelView::PEToolPanelView;
    std::string className() const override { return "LensBlurView"; }
    static std::shared_ptr<LensBlurView> createInView(const platform::ui::ViewPtr& host);
    void commonInit() override;
    void setDelegate(LensBlurViewDelegate* delegate) { m_delegate = delegate; }

    const std::vector<std::shared_ptr<LensBlurControl>>& getLensBlurControls() const { return controls; }
    void setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> records);
    double getSliderValueForType(std::int64_t type) const;
    void setSliderValueForType(std::int64_t type, double value);
    void tabToolPressed(long index) override;
    void handleBlurSelectionForType(long index);
    void updateSliderForType(long type);
    // The slider moved to `position` (0 ... 100).
    void onSliderValueChanged(double position);
    void onResetButtonTouched();

    std::vector<std::shared_ptr<LensBlurControl>> controls;

protected:
    void resetTouched() override { onResetButtonTouched(); }
    void sliderValueChanged(double position) override { onSliderValueChanged(position); }

private:
    LensBlurControl* recordOfType(std::int64_t type) const;
    LensBlurViewDelegate* m_delegate = nullptr;
};

} // namespace tintora
