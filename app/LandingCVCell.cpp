#include "app/LandingCVCell.h"

#include "routing/LandingPanels.h"

namespace tintora {

using namespace platform::ui;

void LandingCVCell::loadPanel(const ViewPtr& panel) {
    auto host = contentView();
    // A panel moves to whichever cell shows it last; only take it out of this cell, never
    // out of the cell that holds it now.
    if (panelView && panelView != panel && panelView->superview() == host.get())
        panelView->removeFromSuperview();
    panelView = panel;
    if (!panel) return;
    host->addSubview(panel);
    m_panelSize = Size{-1, -1};
    sizePanel();
}

void LandingCVCell::sizePanel() {
    auto host = contentView();
    if (!panelView || panelView->superview() != host.get()) return;
    const Rect b = host->bounds();
    // A cell not yet sized would squash the panel's content to nothing.
    if (b.size.width <= 0 || b.size == m_panelSize) return;
    m_panelSize = b.size;
    panelView->setFrame(b);
    if (auto* p = dynamic_cast<LandingPanels*>(panelView.get())) p->updatePanelLayout();
}

void LandingCVCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    sizePanel();
}

} // namespace tintora
