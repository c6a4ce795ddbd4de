#pragma once
// The vignette tool's panel and model: the two brightness records (outer, inner), the tabs
// "Outer Brightness" and "Inner Brightness", a slider from -100 to 100 with its value, and
// Reset. The slider stores position / 100 in the selected record (positions within 2 of
// the middle snap to 0) and tells the vignette controller.

#include "photoeditor/PEToolPanelView.h"
#include "photoeditor/model/VignetteBrightness.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tintora {

class VignetteViewDelegate {
public:
    virtual ~VignetteViewDelegate() = default;
    virtual void vignetteBrightnessSliderValueChanged(std::int64_t type, double value) = 0;
    virtual void resetClicked() = 0;
};

class VignetteView : public PEToolPanelView {
public:
    using PEToolPanelView::PEToolPanelView;
    std::string className() const override { return "VignetteView"; }
    static std::shared_ptr<VignetteView> createInView(const platform::ui::ViewPtr& host);
    void commonInit() override;
    void setDelegate(VignetteViewDelegate* delegate) { m_delegate = delegate; }

    const std::vector<std::shared_ptr<VignetteBrightness>>& getVignetteBrightness() const {
        return brightnessArray;
    }
    void setVignetteBrightness(std::vector<std::shared_ptr<VignetteBrightness>> records);
    double getBrightnessValueForType(std::int64_t type) const;
    void setBrightnessValueForType(std::int64_t type, double value);
    void tabToolPressed(long index) override;
    void handleSelectionForType(long index);
    void updateUiForVignetteValue();
    // The slider moved to `position` (-100 ... 100).
    void onVigntetteSlideValueChanged(double position);
    void onVignetteResetTouched();

    std::vector<std::shared_ptr<VignetteBrightness>> brightnessArray;

protected:
    void resetTouched() override { onVignetteResetTouched(); }
    void sliderValueChanged(double position) override { onVigntetteSlideValueChanged(position); }

private:
    VignetteBrightness* recordOfType(std::int64_t type) const;
    VignetteViewDelegate* m_delegate = nullptr;
};

} // namespace tintora
