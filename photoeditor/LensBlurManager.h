#pragma once
// The lens-blur tool: a two-ring handle on the canvas (sharp inside the middle ring, fully
// blurred beyond the outer ring, a blend between) moved and sized by pan and pinch, and a
// panel with three tabs ("Blur", "Transition", "Vignette"), a slider from 0 to 100 on every
// tab and Reset. It sets the lens blur of the editor's PhotoEditParams (the selective blur
// and its darkening). The records
// (`LensBlurControl`, all carrying the handle's frame) are saved with the project.

#include "photoeditor/CircleToolGeometry.h"
#include "photoeditor/LensBlurView.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PECircleView.h"
#include "photoeditor/TabBarManagerDelegate.h"
#include "photoeditor/model/LensBlurControl.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class LensBlurManager : public LensBlurViewDelegate {
public:
    static constexpr double kDefaultGap = 40;
    ~LensBlurManager() override;
    void addLensBlurControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image,
                                     TabBarManagerDelegate* delegate = nullptr);
    void setPEAllEditManager(PEAllEditManager* manager, PhotoEditParams* params) {
        m_manager = manager;
        m_params = params;
    }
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
    std::shared_ptr<PECircleView> circleView() const { return m_circle; }
    platform::ui::Rect circleDefaultFrame() const { return m_defaultFrame; }
    double gpuImageDiagonalLength() const { return m_diagonal; }

    // The outer and middle rings' radii as fractions of the GPU view's width.
    double getCircleRadius() const;
    double getExcludeBlurSize() const;
    void updateFilterEffectOnPoint(platform::ui::Point p, bool processFilterChain = true);
    void updateCircleFrameForModels();
    void setCircleViewCenterInContainerView();
    void updateCircleViewUsingGap(double gap);
    void tapHandler();
    void panHandler(platform::ui::GestureState state, platform::ui::Point translation);
    void pinchHandler(platform::ui::GestureState state, double scale);
    // The panel's slider moved to `position`, as a drag of it does.
    void sliderMoved(double position);
    // The panel's tab `type` pressed.
    void selectType(long type);
    // LensBlurViewDelegate
    void lensBlurSliderValueChanged(std::int64_t kind, double value) override;
    void onResetButtonClicked() override;
    void lensBlurSliderValueChanged(std::int64_t kind, double value, bool fromCoreData);

private:
    platform::ui::View* canvas() const;
    platform::ui::View* gpu() const;
    void applyEdits();
    PEAllEditManager* m_manager = nullptr;
    PhotoEditParams* m_params = nullptr;
    TabBarManagerDelegate* m_delegate = nullptr;
    std::shared_ptr<LensBlurView> m_panel;
    std::shared_ptr<PECircleView> m_circle;
    circletool::CanvasGestures m_gestures;
    platform::ui::Rect m_defaultFrame;
    platform::ui::Point m_first;
    platform::ui::Rect m_pinchStartFrame;
    double m_diagonal = 0;
    double m_transitionMax = 0;
};

} // namespace tintora
