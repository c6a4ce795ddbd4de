#pragma once
// The vignette tool in its first form: it keeps the project's vignette records (the two
// default brightnesses when the project has none) and hands them back unchanged on save,
// leaves the chain's vignette at no effect, and shows its panel (tabs and Reset); the
// circle handle and slider come later.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PEToolPanelView.h"
#include "photoeditor/model/VignetteBrightness.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class VignetteManager {
public:
    void addVignetteControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image);
    void setPEAllEditManager(PEAllEditManager* manager) { m_manager = manager; }
    void configVignetteFilter();
    void setVignettes(std::vector<std::shared_ptr<VignetteBrightness>> vignettes);
    const std::vector<std::shared_ptr<VignetteBrightness>>& getVignettes() const { return m_vignettes; }
    void showVignetteCircle() {}
    void hideVignetteCircle() {}
    std::shared_ptr<PEToolPanelView> panel() const { return m_panel; }

private:
    PEAllEditManager* m_manager = nullptr;
    std::vector<std::shared_ptr<VignetteBrightness>> m_vignettes;
    std::shared_ptr<PEToolPanelView> m_panel;
};

} // namespace tintora
