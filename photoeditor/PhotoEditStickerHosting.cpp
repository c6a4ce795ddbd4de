/*
 * Keeps a sticker's three holders in step: its container view on the canvas, its model in the
 * shared ArtworksController, and its record in the project. Panel changes go to the active
 * container and, through its identifier, to the model, whose values restoreArtworks later reads to
 * rebuild the view. makePanel has to run before placeArtwork, which does nothing without a live
 * panel; restoring needs only the project and the canvas.
 */
#include "photoeditor/PhotoEditStickerHosting.h"

#include "photoeditor/VRZoomableImageView.h"
#include "projects/services/PhotoEditorProject.h"
#include "routing/VRNAccessChecker.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;

std::shared_ptr<ArtworksCViewDelegateImpl> PhotoEditStickerHosting::itemDelegate() const {
    return ArtworksCViewDelegateImpl::initWithViewController(m_parts.artworksHost.lock());
}

std::shared_ptr<ArtworksPanel>
PhotoEditStickerHosting::makePanel(ui::View& container,
                                   const std::shared_ptr<ArtworksPanelDelegate>& delegate) {
    auto& store = ArtworksController::sharedInstance();
    // Without a canvas the store keeps the sizes it had.
    if (auto canvas = m_parts.canvas()) {
        store.setCanvasSize(canvas->getCanvasSize());
        store.setCanvasMaskSize(canvas->getCanvasMaskSize());
    }
    auto artworksPanel =
        ArtworksPanel::create(ui::Rect(0, 0, container.bounds().width(), container.bounds().height()));
    artworksPanel->initialize();
    artworksPanel->accessibilityIdentifier = "artworksPanel";
    container.addSubview(artworksPanel);
    artworksPanel->setCustomDelegate(delegate);
    // Held weakly: the panel lives through its container and the caller, and placeArtwork checks
    // that it still exists.
    m_panel = artworksPanel;
    return artworksPanel;
}

void PhotoEditStickerHosting::artworksOpacityChangedWith(double value) {
    auto active = ResizeableContainerView::getActiveContainerView();
    if (!active) return;
    // Fades the content view, not the whole container; restoreArtworks applies the stored opacity
    // to the same view.
    active->contentView->setAlpha(value);
    if (auto model = ArtworksController::sharedInstance().findArtworkModelByID(active->uniqueIdenfier))
        model->flOpacity = value;
}

void PhotoEditStickerHosting::artworksColorChangedWithColorProperty(
    const std::shared_ptr<ColorProperty>& property) {
    if (!property) return;
    const auto colour = ArtworksContainerView::patternColorNamed(property->strColorImageName);
    // An active container of another kind fails the cast, so picking a sticker colour leaves it
    // alone.
    auto active =
        std::dynamic_pointer_cast<ArtworksContainerView>(ResizeableContainerView::getActiveContainerView());
    if (!active) return;
    auto model = ArtworksController::sharedInstance().findArtworkModelByID(active->uniqueIdenfier);
    // Checked before anything changes, so a sticker that can't be coloured keeps both its look and
    // its model.
    if (!model || !model->isColorable) return;
    active->changeArtworkColor(colour);
    model->colorSelected = colour;
    model->colorSelectedIndex = property->colorIndex;
    // The pattern name is what counts on restore: the colour is looked up from it again, not taken
    // from colorSelected.
    model->strColorPatternImageName = property->strColorImageName;
}

void PhotoEditStickerHosting::artworkRemoved(const ArtworkModelPtr& model) {
    // A model without a guid has no key to remove it by, so the project is left untouched.
    if (auto project = m_parts.project(); project && model && !model->guid.empty())
        project->removeArtwork(model->guid);
}

void PhotoEditStickerHosting::showStickerNotStoredAlert() {
    VRNAccessChecker::showNotEnoughStorageSettingAlert(kStickerNotStoredTitle, kStickerNotStoredMessage,
                                                       m_parts.screen.lock());
}

void PhotoEditStickerHosting::presentArtWorks() {
    auto screen = m_parts.screen.lock();
    if (!screen) return;
    auto chooser = VRNArtWorkViewController::sharedInstance();
    chooser->view()->setBackgroundColor(ui::Color::clear());
    chooser->setCustomDelegate(m_parts.chooserDelegate.lock());
    chooser->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    chooser->view()->setFrame(screen->view()->frame());
    // The flag is reached through a pointer and so is shared with its owner. Later showings skip
    // the category choice and leave the shared chooser on whatever it last had.
    if (!*m_parts.chooserShown) {
        *m_parts.chooserShown = true;
        chooser->selectArtworkCategory("Birthday");
    }
    screen->presentViewController(chooser, true);
}

void PhotoEditStickerHosting::placeArtwork(const VRNArtworkInfoPtr& info) {
    auto artworksPanel = m_panel.lock();
    auto canvasHolder = m_parts.canvas();
    // Both are checked before the store is touched, so a placement that can't be shown leaves no
    // model behind.
    if (!artworksPanel || !canvasHolder) return;
    auto model =
        ArtworksController::sharedInstance().addNewArtworkWithImage(info->imgArtwork, info->isColorable);
    if (!model) return;
    auto container = model->artworksContainerView;
    auto canvas = canvasHolder->getCanvasView();
    // Centres on the canvas's own bounds: a 300 by 400 canvas gives (150, 200).
    container->setCenter({canvas->bounds().width() / 2, canvas->bounds().height() / 2});
    container->setOwnedDelegate(itemDelegate());
    container->addToParentView(canvas);
    container->appearResizibleViewWithAnimation();
    // Brings the panel's controls in line with the new sticker's model, so they don't show the
    // values of the one selected before.
    artworksPanel->enableEditingTools(true);
    artworksPanel->setOpacitySliderValue(model->flOpacity);
    artworksPanel->setSelectedColorIndex(model->colorSelectedIndex);
    artworksPanel->enableColorPalet(model->isColorable);
    auto project = m_parts.project();
    if (!project) return;
    // The sticker stays on the canvas either way; the user learns it will not be kept.
    const auto stored = project->addArtwork(model);
    // Only these two results raise the alert; any other ends the placement silently.
    if (stored == PhotoEditorProject::ArtworkStoreResult::NoSpace ||
        stored == PhotoEditorProject::ArtworkStoreResult::WriteFailed)
        showStickerNotStoredAlert();
}

void PhotoEditStickerHosting::restoreArtworks() {
    auto project = m_parts.project();
    auto canvasHolder = m_parts.canvas();
    if (!project || !canvasHolder) return;
    auto canvas = canvasHolder->getCanvasView();
    for (const auto& model : project->getArtWorks()) {
        ArtworksController::sharedInstance().addArtWorkModelFromPrevState(model);
        auto container = model->artworksContainerView;
        // A model without a view is skipped and the remaining stickers are still restored.
        if (!container) continue;
        container->setOwnedDelegate(itemDelegate());
        if (model->isColorable) {
            const auto colour = ArtworksContainerView::patternColorNamed(model->strColorPatternImageName);
            model->colorSelected = colour;
            container->changeArtworkColor(colour);
        }
        container->contentView->setAlpha(model->flOpacity);
        // An empty stored frame is ignored and the container keeps the frame it has. The frame
        // goes in before the turn below, so the stored box isn't applied to a container this loop
        // has already rotated.
        if (model->frame.width() > 0 && model->frame.height() > 0) container->setFrame(model->frame);
        // Only the turn comes back: the stored size already holds any scaling.
        container->flCurrentRotation = std::atan2(model->transform.b, model->transform.a);
        // Scaling drops out of atan2: a quarter turn at double size has a = 0 and b = 2, which
        // gives pi/2, the same as at normal size. Applying the whole stored transform would scale
        // the sticker a second time.
        container->setTransform(ui::AffineTransform::rotation(container->flCurrentRotation));
        container->addToParentView(canvas);
    }
}

} // namespace tintora
