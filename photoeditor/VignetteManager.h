#pragma once
// The vignette tool: a one-ring circle handle on the canvas (tap selects, pan moves, pinch
// sizes it) and a panel with two tabs ("Outer Brightness", "Inner Brightness"), a slider
// from -100 to 100 and Reset. It sets the vignette of the editor's PhotoEditParams: the
// centre and radius of the circle, measured in the GPU view, and the two brightnesses
// (slider / 100). The
// records (`VignetteBrightness`, both carrying the circle's frame) are saved with the project.

#include "photoeditor/CircleToolGeometry.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PECircleView.h"
#include "photoeditor/TabBarManagerDelegate.h"
#include "photoeditor/VignetteView.h"
#include "photoeditor/model/VignetteBrightness.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class VignetteManager : public VignetteViewDelegate {
public:
    static constexpr double kMinimumSide = 2 * PECircleView::kCenterCircleRadius + 40;
    ~VignetteManager() override;
    void addVignetteControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image,
                                     TabBarManagerDelegate* delegate = nullptr);
    void setPEAllEditManager(PEAllEditManager* manager, PhotoEditParams* params) {
        m_manager = manager;
        m_params = params;
    }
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
    std::shared_ptr<PECircleView> circleView() const { return m_circle; }
    platform::ui::Rect circleDefaultFrame() const { return m_defaultFrame; }
    double vignetteCircleMaxWidth() const { return m_maxWidth; }

    // The circle's radius as a fraction of the GPU view's width.
    double getVignettedEnd() const;
    void applyVignetteEffectOnPoint(platform::ui::Point p, bool processFilterChain = true);
    void updateCircleFrameForModels();
    void setCircleViewCenterInContainerView();
    // Gestures (the recognisers call these; tests may too).
    void tapHandler();
    void panHandler(platform::ui::GestureState state, platform::ui::Point translation);
    void pinchHandler(platform::ui::GestureState state, double scale);
    // The panel's slider moved to `position` (-100 ... 100), as a drag of it does.
    void sliderMoved(double position);
    // The panel's tab `type` pressed.
    void selectType(long type);
    // VignetteViewDelegate
    void vignetteBrightnessSliderValueChanged(std::int64_t kind, double value) override;
    void resetClicked() override;
    void vignetteBrightnessSliderValueChanged(std::int64_t kind, double value, bool fromCoreData);

private:
    platform::ui::View* canvas() const;
    platform::ui::View* gpu() const;
    void applyEdits();
    PEAllEditManager* m_manager = nullptr;
    PhotoEditParams* m_params = nullptr;
    TabBarManagerDelegate* m_delegate = nullptr;
    std::shared_ptr<VignetteView> m_panel;
    std::shared_ptr<PECircleView> m_circle;
    circletool::CanvasGestures m_gestures;
    platform::ui::Rect m_defaultFrame;
    platform::ui::Point m_first;
    platform::ui::Rect m_pinchStartFrame;
    double m_maxWidth = 0;
};

} // namespace tintora
