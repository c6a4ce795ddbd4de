#pragma once
// The lens-blur tool: a two-ring handle on the canvas (sharp inside the middle ring, fully
// blurred beyond the outer ring, a blend between) moved and sized by pan and pinch, and a
// panel with three tabs ("Blur", "Transition", "Vignette"), a slider from 0 to 100 on every
// tab and Reset. It sets the lens blur of the editor's PhotoEditParams (the selective blur
// and its darkening). The records
// (`LensBlurControl`, all carrying the handle's frame) are saved with the project.

#include "photoeditor/CircleToolManager.h"
#include "photoeditor/LensBlurView.h"
#include "photoeditor/model/LensBlurControl.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class LensBlurManager : public CircleToolManager, public LensBlurViewDelegate {
public:
    static constexpr double kDefaultGap = 40;
    ~LensBlurManager() override;
    void addLensBlurControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image,
                                     TabBarManagerDelegate* delegate = nullptr);
    void configFilters();
    // Restores the records (defaults when there are none; values held in 0 ... 1; a frame
    // that is not a finite, positive rectangle keeps the default handle).
    void setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> controls);
    // The panel's records, for saving.
    const std::vector<std::shared_ptr<LensBlurControl>>& getLensBlurControls() const;
    void showLensBlurCircle() { setIsCircleHidden(false); }
    void hideLensBlurCircle() { setIsCircleHidden(true); }
    void setIsCircleHidden(bool hidden);
    std::shared_ptr<LensBlurView> panel() const { return m_panel; }
    double gpuImageDiagonalLength() const { return m_diagonal; }

    // The outer and middle rings' radii as fractions of the GPU view's width.
    double getCircleRadius() const;
    double getExcludeBlurSize() const;
    void updateFilterEffectOnPoint(platform::ui::Point p, bool processFilterChain = true);
    void updateCircleFrameForModels();
    void updateCircleViewUsingGap(double gap);
    // The panel's slider moved to `position`, as a drag of it does.
    void sliderMoved(double position);
    // The panel's tab `type` pressed.
    void selectType(long type);
    // LensBlurViewDelegate
    void lensBlurSliderValueChanged(std::int64_t kind, double value) override;
    void onResetButtonClicked() override;
    void lensBlurSliderValueChanged(std::int64_t kind, double value, bool fromCoreData);

private:
    double pinchedSide(double side) const override;
    void circleChanged() override;
    std::shared_ptr<LensBlurView> m_panel;
    double m_diagonal = 0;
    double m_transitionMax = 0;
};

} // namespace tintora
