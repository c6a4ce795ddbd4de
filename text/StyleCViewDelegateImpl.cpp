#include "text/StyleCViewDelegateImpl.h"

#include "text/StyleController.h"

namespace tintora {

std::shared_ptr<StyleCViewDelegateImpl>
StyleCViewDelegateImpl::initWithViewController(const std::shared_ptr<StyleEditorHost>& host) {
    auto d = std::make_shared<StyleCViewDelegateImpl>();
    d->m_host = host;
    return d;
}

void StyleCViewDelegateImpl::startEditingResizeableContainerView() {
    if (auto host = m_host.lock()) host->cancelGestureRecognizers();
}

void StyleCViewDelegateImpl::singleTapOnResizeableContainer(ResizeableContainerView&) {
    auto host = m_host.lock();
    if (!host) return;
    host->enableCanvasScrolling(false);
    host->selectedEditingTool("Text_Manual");
    host->setTextPanelProperties();
}

void StyleCViewDelegateImpl::doubleTapOnResizeableContainer(ResizeableContainerView& container) {
    singleTapOnResizeableContainer(container);
    if (auto host = m_host.lock()) host->btnKeyboardPressedOnStylePanel();
}

void StyleCViewDelegateImpl::removeResizeableContainer(ResizeableContainerView& container) {
    auto& store = StyleController::sharedInstance();
    auto model = store.findStyleInfoModelByID(container.uniqueIdenfier);
    store.removeStyleInfoModel(container.uniqueIdenfier);
    if (!model) return;
    model->viewStyleContainer.reset();
    if (auto host = m_host.lock()) host->styleRemoved(model);
}

void StyleCViewDelegateImpl::updateAffinityOfResizeableContainerView(ResizeableContainerView& container) {
    if (auto model = StyleController::sharedInstance().findStyleInfoModelByID(container.uniqueIdenfier))
        StyleController::updateModelGeometry(*model);
}

} // namespace tintora
