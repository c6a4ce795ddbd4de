#pragma once
// The vignette tool: a one-ring circle handle on the canvas (tap selects, pan moves, pinch
// sizes it) and a panel with two tabs ("Outer Brightness", "Inner Brightness"), a slider
// from -100 to 100 and Reset. It sets the vignette of the editor's PhotoEditParams: the
// centre and radius of the circle, measured in the GPU view, and the two brightnesses
// (slider / 100). The
// records (`VignetteBrightness`, both carrying the circle's frame) are saved with the project.

#include "photoeditor/CircleToolManager.h"
#include "photoeditor/VignetteView.h"
#include "photoeditor/model/VignetteBrightness.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class VignetteManager : public CircleToolManager, public VignetteViewDelegate {
public:
    static constexpr double kMinimumSide = 2 * PECircleView::kCenterCircleRadius + 40;
    ~VignetteManager() override;
    void addVignetteControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image,
                                     TabBarManagerDelegate* delegate = nullptr);
    void configVignetteFilter();
    // Restores the records (defaults when there are none; a frame that is not a finite,
    // positive rectangle keeps the default circle).
    void setVignettes(std::vector<std::shared_ptr<VignetteBrightness>> vignettes);
    // The panel's records, for saving.
    const std::vector<std::shared_ptr<VignetteBrightness>>& getVignettes() const;
    void showVignetteCircle() { setIsVignetteCircleHidden(false); }
    void hideVignetteCircle() { setIsVignetteCircleHidden(true); }
    void setIsVignetteCircleHidden(bool hidden);
    std::shared_ptr<VignetteView> panel() const { return m_panel; }
    double vignetteCircleMaxWidth() const { return m_maxWidth; }

    // The circle's radius as a fraction of the GPU view's width.
    double getVignettedEnd() const;
    void applyVignetteEffectOnPoint(platform::ui::Point p, bool processFilterChain = true);
    void updateCircleFrameForModels();
    // The panel's slider moved to `position` (-100 ... 100), as a drag of it does.
    void sliderMoved(double position);
    // The panel's tab `type` pressed.
    void selectType(long type);
    // VignetteViewDelegate
    void vignetteBrightnessSliderValueChanged(std::int64_t kind, double value) override;
    void resetClicked() override;
    void vignetteBrightnessSliderValueChanged(std::int64_t kind, double value, bool fromCoreData);

private:
    double pinchedSide(double side) const override;
    void circleChanged() override;
    std::shared_ptr<VignetteView> m_panel;
    double m_maxWidth = 0;
};

} // namespace tintora
