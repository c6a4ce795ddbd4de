#include "text/StyleCViewDelegateImpl.h"

#include "text/StyleController.h"
#include "text/TextPanelView.h"

namespace tintora {

std::shared_ptr<StyleCViewDelegateImpl>
StyleCViewDelegateImpl::initWithViewController(const std::shared_ptr<StyleEditorHost>& host) {
    auto d = std::make_shared<StyleCViewDelegateImpl>();
    d->m_host = host;
    return d;
}

void StyleCViewDelegateImpl::enableTools(bool enable) const {
    if (auto host = m_host.lock())
        if (auto panel = host->getTextPanel()) panel->enableEditingTools(enable);
}

void StyleCViewDelegateImpl::startEditingResizeableContainerView() {
    auto host = m_host.lock();
    if (!host) return;
    host->enableCanvasScrolling(false);
    enableTools(true);
    host->setTextPanelProperties();
}

void StyleCViewDelegateImpl::singleTapOnResizeableContainer(ResizeableContainerView&) {
    auto host = m_host.lock();
    if (!host) return;
    host->cancelGestureRecognizers();
    host->selectedEditingTool("Text_Manual");
    host->selectToolBarItemOfTitle("Text");
    enableTools(true);
}

void StyleCViewDelegateImpl::doubleTapOnResizeableContainer(ResizeableContainerView&) {
    // The container's single tap, which does not wait for the double one, has already selected
    // the item and turned the panel's tools on.
    if (auto host = m_host.lock()) host->btnKeyboardPressedOnStylePanel();
}

void StyleCViewDelegateImpl::removeResizeableContainer(ResizeableContainerView& container) {
    auto& store = StyleController::sharedInstance();
    const auto removed = container.uniqueIdenfier;
    auto model = store.findStyleInfoModelByID(removed);
    auto host = m_host.lock();
    if (model && host) host->styleRemoved(model);
    // The next item is chosen while the removed one is still registered. It is selected only
    // while the text panel shows: an item deleted on the way to another tool selects nothing.
    auto next = store.nextPossibleStyleInfoModel(removed);
    if (next && next->viewStyleContainer && host && host->isTextPanelActive()) {
        ResizeableContainerView::setActiveContainerView(next->viewStyleContainer);
        enableTools(true);
        host->setTextPanelProperties();
    } else if (!next && host) {
        if (auto panel = host->getTextPanel()) {
            panel->enableEditingTools(false);
            panel->clearSelection();
        }
    }
    store.removeStyleInfoModel(removed);
    if (model) model->viewStyleContainer.reset();
}

void StyleCViewDelegateImpl::updateAffinityOfResizeableContainerView(ResizeableContainerView& container) {
    if (auto model = StyleController::sharedInstance().findStyleInfoModelByID(container.uniqueIdenfier))
        StyleController::updateModelGeometry(*model, container);
}

} // namespace tintora
