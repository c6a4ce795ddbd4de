#pragma once
// The tone-curve tool in its first form: it keeps the project's curve records (the four
// identity curves when the project has none) and hands them back unchanged on save, leaves
// the chain's tone-curve filter at the identity, and shows its panel (tabs and Reset);
// the curve editor itself comes later.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PEToolPanelView.h"
#include "photoeditor/model/CurveTune.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class CurveTuneManager {
public:
    static const std::vector<platform::graphics::Point>& defaultCurvePoints();
    void addCurveToneControllerInView(const platform::ui::ViewPtr& host,
                                      const platform::graphics::ImagePtr& image);
    void setPEAllEditManager(PEAllEditManager* manager) { m_manager = manager; }
    void initializeFilters();
    void setCurveTunes(std::vector<std::shared_ptr<CurveTune>> curves);
    const std::vector<std::shared_ptr<CurveTune>>& getCurveTunes() const { return m_curves; }
    void manualResetAfterFilterChange();
    void showCurveView() {}
    void hideCurveView() {}
    std::shared_ptr<PEToolPanelView> panel() const { return m_panel; }

private:
    PEAllEditManager* m_manager = nullptr;
    std::vector<std::shared_ptr<CurveTune>> m_curves;
    std::shared_ptr<PEToolPanelView> m_panel;
};

} // namespace tintora
