#include "photoeditor/PEToolPanelView.h"

#include "platform/graphics/Font.h"

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<PEToolPanelView> PEToolPanelView::createInView(const ui::ViewPtr& host,
                                                               const std::vector<std::string>& titles,
                                                               const std::string& identifier) {
    auto panel = ui::make<PEToolPanelView>(host ? host->bounds() : ui::Rect());
    panel->accessibilityIdentifier = identifier;
    panel->setBackgroundColor(ui::Color(0.06, 0.06, 0.06, 1));
    panel->tabToolBar = VRNTabToolbar::initWithToolInfo<PETabToolbar>(titles);
    panel->tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(panel));
    panel->addSubview(panel->tabToolBar);
    panel->btnReset = ui::Button::create(ui::ButtonType::Custom);
    panel->btnReset->setTitle("Reset");
    panel->btnReset->setTitleColor(ui::Color::white());
    panel->btnReset->setFont(
        platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    panel->btnReset->accessibilityIdentifier = identifier + "Reset";
    std::weak_ptr<PEToolPanelView> weak = panel;
    panel->btnReset->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock())
                if (p->onReset) p->onReset();
        },
        ui::ControlEventTouchUpInside);
    panel->addSubview(panel->btnReset);
    if (host) host->addSubview(panel);
    panel->tabToolBar->selectDefaultTool(0);
    return panel;
}

void PEToolPanelView::layoutSubviews() {
    const double w = bounds().width();
    tabToolBar->updateToolBarSize(std::max(1.0, w - 70), 40);
    tabToolBar->setFrame(ui::Rect(0, 8, std::max(1.0, w - 70), 40));
    tabToolBar->changeSelectionToDefaultTool(selectedType);
    btnReset->setFrame(ui::Rect(w - 64, 10, 56, 36));
}

void PEToolPanelView::tabToolPressed(long index) {
    selectedType = index;
    if (onTab) onTab(index);
}

} // namespace tintora
