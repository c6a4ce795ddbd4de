#include "photoeditor/CurveTuneManager.h"

namespace tintora {

const std::vector<platform::graphics::Point>& CurveTuneManager::defaultCurvePoints() {
    static const std::vector<platform::graphics::Point> points = {
        {0, 0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}};
    return points;
}

void CurveTuneManager::addCurveToneControllerInView(const platform::ui::ViewPtr& host,
                                                    const platform::graphics::ImagePtr&) {
    m_panel = PEToolPanelView::createInView(host, {"RGB", "RED", "GREEN", "BLUE"}, "curveTunePanel");
    m_panel->onReset = [this] { manualResetAfterFilterChange(); };
    if (m_curves.empty()) setCurveTunes({});
}

void CurveTuneManager::initializeFilters() {
    // The filter stays at the identity until the curve editor can change it.
}

void CurveTuneManager::setCurveTunes(std::vector<std::shared_ptr<CurveTune>> curves) {
    m_curves = std::move(curves);
    if (m_curves.empty())
        for (std::int64_t type = 0; type < 4; ++type)
            m_curves.push_back(CurveTune::initWithType(type, defaultCurvePoints()));
}

void CurveTuneManager::manualResetAfterFilterChange() {
    for (auto& curve : m_curves)
        curve->points = defaultCurvePoints();
}

} // namespace tintora
