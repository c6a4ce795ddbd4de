#include "content/ArtworksCViewDelegateImpl.h"

#include "content/ArtworksController.h"

namespace tintora {

std::shared_ptr<ArtworksCViewDelegateImpl>
ArtworksCViewDelegateImpl::initWithViewController(const std::shared_ptr<ArtworksEditorHost>& host) {
    auto d = std::make_shared<ArtworksCViewDelegateImpl>();
    d->m_host = host;
    return d;
}

void ArtworksCViewDelegateImpl::singleTapOnResizeableContainer(ResizeableContainerView& container) {
    auto host = m_host.lock();
    if (!host) return;
    host->enableCanvasScrolling(false);
    host->selectedEditingTool("Artworks_Manual");
    if (auto model = ArtworksController::sharedInstance().findArtworkModelByID(container.uniqueIdenfier))
        host->showArtworkInPanel(model);
}

void ArtworksCViewDelegateImpl::doubleTapOnResizeableContainer(ResizeableContainerView& container) {
    singleTapOnResizeableContainer(container);
}

void ArtworksCViewDelegateImpl::removeResizeableContainer(ResizeableContainerView& container) {
    auto& store = ArtworksController::sharedInstance();
    auto model = store.findArtworkModelByID(container.uniqueIdenfier);
    store.removeArtworkModel(container.uniqueIdenfier);
    if (!model) return;
    if (auto host = m_host.lock()) host->artworkRemoved(model);
}

} // namespace tintora
