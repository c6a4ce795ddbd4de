#pragma once
// The lens-blur tool in its first form: it keeps the project's lens-blur records (the
// three defaults when the project has none) and hands them back unchanged on save, leaves
// the chain's blur at no effect, and shows its panel (tabs and Reset); the circle handle
// and slider come later.

#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PEToolPanelView.h"
#include "photoeditor/model/LensBlurControl.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace tintora {

class LensBlurManager {
public:
    void addLensBlurControllerInView(const platform::ui::ViewPtr& host,
                                     const platform::graphics::ImagePtr& image);
    void setPEAllEditManager(PEAllEditManager* manager) { m_manager = manager; }
    void configFilters();
    void setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> controls);
    const std::vector<std::shared_ptr<LensBlurControl>>& getLensBlurControls() const { return m_controls; }
    void showLensBlurCircle() {}
    void hideLensBlurCircle() {}
    std::shared_ptr<PEToolPanelView> panel() const { return m_panel; }

private:
    PEAllEditManager* m_manager = nullptr;
    std::vector<std::shared_ptr<LensBlurControl>> m_controls;
    std::shared_ptr<PEToolPanelView> m_panel;
};

} // namespace tintora
