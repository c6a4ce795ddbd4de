/*
 * Builds the one-row curves panel and turns its touches into calls on a delegate, holding no curve
 * data itself. The selected tab index is the only state it keeps, and layout pushes it back into
 * the tab bar. Without a delegate the touches have no further effect.
 */
#include "photoeditor/CurveTuneView.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<CurveTuneView> CurveTuneView::createInView(const ui::ViewPtr& host) {
    auto panel = ui::make<CurveTuneView>(ui::Rect());
    panel->btnToggle = ui::Button::create(ui::ButtonType::Custom);
    panel->btnToggle->setTitle("Grid");
    panel->btnToggle->setTitleColor(ui::Color::white());
    panel->btnToggle->setFont(
        platform::graphics::Font::systemFont(13, platform::graphics::FontWeight::Semibold));
    panel->btnToggle->accessibilityIdentifier = "curveTunePanelToggle";
    // The panel owns the button and the button owns this handler, so a strong capture would keep
    // the panel alive forever.
    std::weak_ptr<CurveTuneView> weak = panel;
    panel->btnToggle->addTarget(
        [weak](ui::Control&) {
            if (auto p = weak.lock()) p->onToggleButtonTouched();
        },
        ui::ControlEventTouchUpInside);
    panel->addSubview(panel->btnToggle);
    panel->buildInView(host,
                       VRNTabToolbar::initWithToolInfo<CurveToneTabToolbar>({"RGB", "RED", "GREEN", "BLUE"}),
                       "curveTunePanel");
    return panel;
}

void CurveTuneView::layoutSubviews() {
    PEToolPanelView::layoutSubviews();
    // A layout pass may come before createInView has set the button.
    if (!btnToggle) return;
    // The panel is one row tall: the channel tabs, then the grid toggle beside Reset.
    const double w = bounds().width();
    // At a width of 390 the tabs take 0 to 260 and the toggle 266 to 322, which leaves 68 points
    // on the right. The lower bound keeps the tab width positive on a very narrow panel.
    placeTabToolBar(ui::Rect(0, 8, std::max(1.0, w - 130), 40));
    tabToolBar->changeSelectionToDefaultTool(selectedType);
    btnToggle->setFrame(ui::Rect(w - 124, 10, 56, 36));
}

void CurveTuneView::tabToolPressed(long index) {
    // Stored before the delegate is told, so the panel already agrees with the controller during
    // the callback.
    selectedType = index;
    if (m_customDelegate) m_customDelegate->curveSelectionChangedForType(index);
}

void CurveTuneView::onToggleButtonTouched() {
    if (m_customDelegate) m_customDelegate->onToggleCurveVisibilityClicked();
}

void CurveTuneView::onResetButtonTouched() {
    if (m_customDelegate) m_customDelegate->onResetClicked();
}

} // namespace tintora
