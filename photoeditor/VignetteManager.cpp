#include "photoeditor/VignetteManager.h"

namespace tintora {

void VignetteManager::addVignetteControllerInView(const platform::ui::ViewPtr& host,
                                                  const platform::graphics::ImagePtr&) {
    m_panel = PEToolPanelView::createInView(host, {"Outer Brightness", "Inner Brightness"}, "vignettePanel");
    m_panel->onReset = [] {};
    if (m_vignettes.empty()) setVignettes({});
}

void VignetteManager::configVignetteFilter() {
    // The vignette keeps its neutral setting until the circle and slider can change it.
}

void VignetteManager::setVignettes(std::vector<std::shared_ptr<VignetteBrightness>> vignettes) {
    m_vignettes = std::move(vignettes);
    if (m_vignettes.empty())
        for (std::int64_t type = 0; type < 2; ++type)
            m_vignettes.push_back(
                VignetteBrightness::initWithType(type, 0, -1, 1, platform::graphics::Rect()));
}

} // namespace tintora
