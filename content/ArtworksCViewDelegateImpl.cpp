/*
 * Links gestures on a sticker container to the editor's panel and the shared sticker store. Both
 * taps lead to updatePanels, which finds the active container's model by identifier and copies its
 * values into the panel. Removal informs the host, then clears the store, then passes the
 * selection on and refreshes the panel by the same route. The host is held weakly, so each path
 * locks it anew.
 */
#include "content/ArtworksCViewDelegateImpl.h"

#include "content/ArtworksController.h"

#include "platform/foundation/Log.h"

namespace tintora {

std::shared_ptr<ArtworksCViewDelegateImpl>
ArtworksCViewDelegateImpl::initWithViewController(const std::shared_ptr<ArtworksEditorHost>& host) {
    auto d = std::make_shared<ArtworksCViewDelegateImpl>();
    d->m_host = host;
    return d;
}

void ArtworksCViewDelegateImpl::singleTapOnResizeableContainer(ResizeableContainerView&) {
    updatePanels();
}

void ArtworksCViewDelegateImpl::doubleTapOnResizeableContainer(ResizeableContainerView&) {
    updatePanels();
}

void ArtworksCViewDelegateImpl::updatePanels() {
    auto host = m_host.lock();
    if (!host) return;
    auto active = ResizeableContainerView::getActiveContainerView();
    auto model =
        active ? ArtworksController::sharedInstance().findArtworkModelByID(active->uniqueIdenfier) : nullptr;
    if (!model) platform::foundation::log::debug("MODEL IS NIL");
    if (auto panel = host->getArtworksPanel()) {
        panel->enableEditingTools(true);
        panel->setOpacitySliderValue(model ? model->flOpacity : 0);
        panel->setSelectedColorIndex(model ? model->colorSelectedIndex : 0);
        panel->enableColorPalet(model && model->isColorable);
    }
    // With the sticker panel already up, another tap only refreshes the values above.
    if (!host->isStickerPanelActive()) {
        host->selectedEditingTool("Artworks_Manual");
        host->selectToolBarItemOfTitle("Sticker");
    }
}

void ArtworksCViewDelegateImpl::removeResizeableContainer(ResizeableContainerView& container) {
    auto host = m_host.lock();
    auto& store = ArtworksController::sharedInstance();
    auto model = store.findArtworkModelByID(container.uniqueIdenfier);
    // The model is fetched before the store forgets it, because the host needs it to find its
    // record. A sticker without a guid is not reported.
    if (model && !model->guid.empty() && host) host->artworkRemoved(model);
    store.removeArtworksModelById(container.uniqueIdenfier);
    if (!host || !host->isStickerPanelActive()) return;
    // This has to follow the removal, or the deleted sticker could itself be found as the latest
    // one.
    if (auto next = store.findAvailableArtworkModel(); next && next->artworksContainerView) {
        // updatePanels reads the active container, so the selection must change first.
        ResizeableContainerView::setActiveContainerView(next->artworksContainerView);
        updatePanels();
    } else if (auto panel = host->getArtworksPanel()) {
        panel->enableEditingTools(false);
    }
}

} // namespace tintora
