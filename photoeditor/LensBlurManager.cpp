#include "photoeditor/LensBlurManager.h"

namespace tintora {

void LensBlurManager::addLensBlurControllerInView(const platform::ui::ViewPtr& host,
                                                  const platform::graphics::ImagePtr&) {
    m_panel = PEToolPanelView::createInView(host, {"Blur", "Transition", "Vignette"}, "lensBlurPanel");
    m_panel->onReset = [] {};
    if (m_controls.empty()) setLensBlurControls({});
}

void LensBlurManager::configFilters() {
    // No blur until the circle and slider can set one.
    if (m_manager) m_manager->blurFilter->setBlurRadiusInPixels(0);
}

void LensBlurManager::setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> controls) {
    m_controls = std::move(controls);
    if (m_controls.empty())
        for (std::int64_t type = 0; type < 3; ++type)
            m_controls.push_back(LensBlurControl::initWithType(type, 0, 0, 1, platform::graphics::Rect()));
}

} // namespace tintora
