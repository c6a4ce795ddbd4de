// The photo editor's side of text items and stickers: their panels, placing new ones,
// answering the panels and the entry screen, and clearing the stores when the editor is left.

#include "photoeditor/PhotoEditViewController.h"

#include "routing/VRNAccessChecker.h"

#include "content/DownloadedFonts.h"
#include "content/VRNPromoArtworkManager.h"
#include "projects/services/PhotoEditorProject.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Storyboard.h"
#include "ui/ImageEffects.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;

// Puts the text panel in its container with this controller as its delegate. The container and the
// zoomable view must already exist, as neither is checked.
void PhotoEditViewController::initTextPanel() {
    // Fonts of downloaded packs join the font list (after the shipped ones) before the strip
    // reads it.
    StyleController::sharedInstance().dataModel->loadDownloadedFontStyleProperties(
        DownloadedFonts::shared().fontEntries());
    viewTextPanel = TextPanelView::create(
        ui::Rect(0, 0, viewTextPanelContainer->bounds().width(), viewTextPanelContainer->bounds().height()));
    viewTextPanel->initialize();
    viewTextPanel->setTextPanelViewDelegate(std::static_pointer_cast<TextPanelViewDelegate>(selfPtr()));
    viewTextPanel->accessibilityIdentifier = "viewTextPanel";
    viewTextPanelContainer->addSubview(viewTextPanel);
    auto& store = StyleController::sharedInstance();
    // The sizes are read from the canvas once, here, so the canvas should have its layout before
    // this runs.
    store.setCanvasSize(vrZoomableView->getCanvasSize());
    store.setCanvasMaskSize(vrZoomableView->getCanvasMaskSize());
}

void PhotoEditViewController::initArtworksPanel() {
    auto& store = ArtworksController::sharedInstance();
    // The sticker store learns the canvas sizes before its panel is created.
    store.setCanvasSize(vrZoomableView->getCanvasSize());
    store.setCanvasMaskSize(vrZoomableView->getCanvasMaskSize());
    artworksPanel = ArtworksPanel::create(
        ui::Rect(0, 0, viewStickerPanel->bounds().width(), viewStickerPanel->bounds().height()));
    artworksPanel->initialize();
    artworksPanel->accessibilityIdentifier = "artworksPanel";
    viewStickerPanel->addSubview(artworksPanel);
    // Set last, so nothing the panel does while being set up is reported to this controller.
    artworksPanel->setCustomDelegate(std::static_pointer_cast<ArtworksPanelDelegate>(selfPtr()));
}

// Reads a swatch image as one opaque colour. White stands in when the image is missing, has no
// pixels or is fully transparent at its centre.
platform::graphics::Color PhotoEditViewController::patternColorNamed(const std::string& imageName) {
    auto image = ImageEffects::vrn_imageWithName(imageName, platform::foundation::Bundle::main());
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0)
        return platform::graphics::Color::white();
    // A swatch is one colour: its centre pixel (BGRA, premultiplied) is that colour.
    const std::uint8_t* p = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
    // Premultiplied channels are divided by alpha to get the plain colour back. Bytes 32, 64, 128,
    // 128 in BGRA order give red 1.0, green 0.5 and blue 0.25.
    const double a = p[3] / 255.0;
    // Also keeps the division below from dividing by zero.
    if (a <= 0) return platform::graphics::Color::white();
    return platform::graphics::Color(p[2] / 255.0 / a, p[1] / 255.0 / a, p[0] / 255.0 / a, 1);
}

// ---------------------------------------------------------------- text panel

void PhotoEditViewController::didSelectStyleAtIndex(std::int64_t index) {
    // True asks the store for a new variation, unlike a recolour, which keeps the one in use.
    updateSelectedTextureWithStyleAtIndex(index, true);
}

void PhotoEditViewController::didSelectColorWithColorProperty(
    const std::shared_ptr<ColorProperty>& property) {
    if (!property) return;
    // The colour comes from the swatch image, while the inverse colour and the index come from the
    // property itself.
    selectedTextureColor(StyleController::patternColorNamed(property->strColorImageName),
                         property->colorInverse, property->colorIndex, property->strColorImageName);
}

void PhotoEditViewController::updateTextStyleOpacityValue(double value) {
    setOpacityToSelectedTexture(value);
}

// Rebuilds the active text item in the given style and exchanges its view on the canvas. The text
// panel is used unchecked, so initTextPanel must have run before a text item can be active.
void PhotoEditViewController::updateSelectedTextureWithStyleAtIndex(std::int64_t index,
                                                                    bool requireNewVariation) {
    cancelGestureRecognizers();
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    // With no active item, or a sticker active, the cast gives null and neither the recorded index
    // nor the project changes.
    if (!active) return;
    // Keeps the outgoing view alive until it has been removed below, whatever the store does with
    // its own reference.
    auto old = active;
    auto model = StyleController::sharedInstance().updateStyleContainerViewBy(active->uniqueIdenfier, index,
                                                                              requireNewVariation);
    if (model) viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    // Recorded even if no view came back, so a later recolour starts from the style chosen last.
    intSelectedTexture = index;
    if (!model || !model->viewStyleContainer) return;
    model->viewStyleContainer->setCustomDelegate(
        StyleCViewDelegateImpl::initWithViewController(std::static_pointer_cast<StyleEditorHost>(selfPtr())));
    // The outgoing view leaves before the new one is added. Should both be the same object, it
    // still ends up on the canvas.
    old->removeFromSuperview();
    model->viewStyleContainer->addToParentView(getCanvasView());
    // Runs after the swap and writes the panel's opacity to the selected model and the active
    // view.
    setOpacityToSelectedTexture(viewTextPanel->getCurrentOpacity());
    // Comes last, when the model already has its new style and opacity.
    if (auto project = activeProject()) project->updateStyle(model->guid);
}

void PhotoEditViewController::selectedTextureColor(const platform::graphics::Color& color,
                                                   const platform::graphics::Color& inverse,
                                                   std::int64_t index, const std::string& patternImageName) {
    auto model = StyleController::sharedInstance().getSelectedModel();
    // Without a selected model there is nothing to recolour, and gestures are left running.
    if (!model) return;
    model->setColor(color);
    model->setColorInverse(inverse);
    model->setColorIndex(index);
    model->setStrColorName(patternImageName);
    cancelGestureRecognizers();
    // Repeats the recorded style, so only the colour differs. A selected item in style 2 is
    // rebuilt in style 2, without a new variation.
    updateSelectedTextureWithStyleAtIndex(intSelectedTexture, false);
}

void PhotoEditViewController::setOpacityToSelectedTexture(double value) {
    // The model and the view are looked up separately, and each is updated only if present.
    if (auto model = StyleController::sharedInstance().getSelectedModel()) model->setOpacity(value);
    if (auto active = ResizeableContainerView::getActiveContainerView()) active->setOpacityValue(value);
}

void PhotoEditViewController::btnNewTextPressedOnStylePanel() {
    // Any gesture on the current item ends before the store may add another one.
    cancelGestureRecognizers();
    // Off for the length of this method and switched on again near the end, on every path through
    // it.
    viewTextPanel->enableBtnNewText(false);
    auto active = ResizeableContainerView::getActiveContainerView();
    // The store receives the active container, which may be null when nothing is selected.
    auto model = StyleController::sharedInstance().addNewButtonPressed(active);
    if (model && model->viewStyleContainer) {
        model->viewStyleContainer->setCustomDelegate(StyleCViewDelegateImpl::initWithViewController(
            std::static_pointer_cast<StyleEditorHost>(selfPtr())));
        model->viewStyleContainer->addToParentView(getCanvasView());
        // The item stays on the canvas either way; without room the user is told, and the
        // next save that has room stores it.
        if (auto project = activeProject(); project && !project->addStyle(model))
            VRNAccessChecker::showNotEnoughStorageSettingAlert(
                "Not enough storage", "You can manage your storage in settings.", selfPtr());
    } else if (auto text = std::dynamic_pointer_cast<StyleContainerView>(active)) {
        // No new item came back, so the text item already active is activated once more and the
        // panel goes on describing it.
        ResizeableContainerView::setActiveContainerView(text);
    }
    viewTextPanel->enableBtnNewText(true);
    viewTextPanel->enableEditingTools(true);
    // Done after the tools are enabled, so the panel takes its colour, font and opacity from the
    // item now selected.
    setTextPanelProperties();
}

void PhotoEditViewController::setTextPanelProperties() {
    auto model = StyleController::sharedInstance().getSelectedModel();
    if (!model) return;
    viewTextPanel->setUsedColor(model->colorIndex);
    // The font and the identifier change only when another item is selected. The font is that of
    // the item's first label, or an empty name if it has none.
    if (viewTextPanel->getSelectedStyleIdentifer() != model->uniqueIdentifier) {
        std::string font;
        if (model->styleDetailInfo && !model->styleDetailInfo->arrMuLabelDetailInfo.empty())
            font = model->styleDetailInfo->arrMuLabelDetailInfo.front()->strFontName.toString();
        viewTextPanel->setFont(font);
        viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    }
    viewTextPanel->setUsedOpacity(model->opacity);
}

void PhotoEditViewController::btnKeyboardPressedOnStylePanel() {
    auto board = ui::Storyboard::storyboardWithName(TextInputViewController::kStoryboardName);
    auto vc =
        board ? std::dynamic_pointer_cast<TextInputViewController>(
                    board->instantiateViewControllerWithIdentifier(TextInputViewController::kSceneIdentifier))
              : nullptr;
    // Covers a missing storyboard, a missing scene and a scene of another class; the user stays in
    // the editor.
    if (!vc) return;
    vc->setCustomDelegate(std::static_pointer_cast<TextInputViewControllerDelegate>(selfPtr()));
    // The fields are filled before the screen is presented. With no selected model the screen
    // keeps its own starting values.
    if (auto model = StyleController::sharedInstance().getSelectedModel()) {
        // An item still showing the default words starts with an empty field, while other text is
        // offered for editing.
        vc->setTextInput(model->strText == StyleController::kDefaultText ? std::string() : model->strText);
        vc->setIsAutoLineBreak(model->autoLineBreak);
        vc->setTextAlignment(model->textAlignment);
    }
    vc->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    presentViewController(vc, true);
}

// Applies the entered text in two passes: the store first rebuilds the item with the new words,
// then the style is applied again with a new variation. Each pass may replace the container on the
// canvas.
void PhotoEditViewController::textInputDoneWithTextWithInputText(const std::string& text,
                                                                 std::int64_t alignment, bool autoLineBreak) {
    // Must be read before the store's update, so that it refers to the item as selected at entry.
    auto before = StyleController::sharedInstance().getSelectedModel();
    auto active = ResizeableContainerView::getActiveContainerView();
    // The user's words stay out of the log.
    log::debug("Text entered (" + std::to_string(text.size()) + " bytes)");
    if (!active) return;
    auto old = active;
    auto model = StyleController::sharedInstance().updateStyleContainerViewBy(active->uniqueIdenfier, text,
                                                                              autoLineBreak, alignment);
    if (model) viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    // Holds only for the moment: the restyle below writes its own index here when it finds an
    // active text item.
    if (before) intSelectedTexture = before->styleIndex;
    // If this pass yields no view, the old container stays on the canvas and the restyle still
    // runs.
    if (model && model->viewStyleContainer) {
        model->viewStyleContainer->setCustomDelegate(StyleCViewDelegateImpl::initWithViewController(
            std::static_pointer_cast<StyleEditorHost>(selfPtr())));
        old->removeFromSuperview();
        model->viewStyleContainer->addToParentView(getCanvasView());
        setOpacityToSelectedTexture(viewTextPanel->getCurrentOpacity());
    }
    // The strip's index is held at 0 or above, so an answer of -1 restyles with style 0 and 5 is
    // passed on as 5.
    updateSelectedTextureWithStyleAtIndex(
        std::max<std::int64_t>(0, viewTextPanel->viewColStyle->getSelectedFontIndex()), true);
    viewTextPanel->enableEditingTools(true);
}

void PhotoEditViewController::btnDonePressedOnStylePanel() {
    // Has to come before the switch to the filter panel, because it looks at the active panel to
    // decide which editing tools to turn off.
    handleCanvasViewTapEvent();
    // The tap handler has just turned scrolling off if the text panel is still the active one, so
    // it is turned on again here.
    enableCanvasScrolling(true);
    // The centre is half a bar height below the top area: with a top area of 20 and a bar of 44, y
    // becomes 42 and the bar starts at 20.
    viewTopBar->setCenter({viewTopBar->center().x, topArea + kTopBarHeight / 2});
    manuallySelectToolOfTitle("Filter", true);
    selectFilterPanel();
}

void PhotoEditViewController::handleCanvasViewTapEvent() {
    ResizeableContainerView::deselectAllContainerView();
    // Panels are told apart by address. Only the text panel also clears its selection; the sticker
    // panel just loses its editing tools.
    if (viewActivePanel == viewTextPanel.get()) {
        viewTextPanel->clearSelection();
        viewTextPanel->enableEditingTools(false);
    } else if (viewActivePanel == artworksPanel.get()) {
        artworksPanel->enableEditingTools(false);
    }
    // The canvas scrolls only while neither the text panel nor the sticker panel is active.
    enableCanvasScrolling(viewActivePanel != viewTextPanel.get() && viewActivePanel != artworksPanel.get());
}

void PhotoEditViewController::styleRemoved(const std::shared_ptr<StyleInfoModel>& model) {
    // Does nothing without an open project or for a model with no guid, since the guid is how the
    // project finds the entry.
    if (auto project = activeProject(); project && model && !model->guid.empty())
        project->removeStyle(model->guid);
}

// ---------------------------------------------------------------- stickers

void PhotoEditViewController::artworksOpacityChangedWith(double value) {
    auto active = ResizeableContainerView::getActiveContainerView();
    if (!active) return;
    // The alpha is set on the content view and not on the container around it.
    active->contentView->setAlpha(value);
    // The model keeps the value too, because restoreArtworks reads the opacity from there.
    if (auto model = ArtworksController::sharedInstance().findArtworkModelByID(active->uniqueIdenfier))
        model->flOpacity = value;
}

void PhotoEditViewController::artworksColorChangedWithColorProperty(
    const std::shared_ptr<ColorProperty>& property) {
    if (!property) return;
    const auto colour = ArtworksContainerView::patternColorNamed(property->strColorImageName);
    auto active =
        std::dynamic_pointer_cast<ArtworksContainerView>(ResizeableContainerView::getActiveContainerView());
    if (!active) return;
    auto model = ArtworksController::sharedInstance().findArtworkModelByID(active->uniqueIdenfier);
    // Stickers that are not colourable keep their own colours; neither the view nor the model is
    // touched.
    if (!model || !model->isColorable) return;
    active->changeArtworkColor(colour);
    model->colorSelected = colour;
    model->colorSelectedIndex = property->colorIndex;
    // This name matters for restoring: restoreArtworks works out the colour from it again and does
    // not rely on the stored colour.
    model->strColorPatternImageName = property->strColorImageName;
}

bool PhotoEditViewController::isStickerPanelActive() const {
    // The null check comes first because two null pointers compare equal: with no panel made and
    // none active, the comparison alone would be true.
    return artworksPanel && viewActivePanel == artworksPanel.get();
}

void PhotoEditViewController::selectToolBarItemOfTitle(const std::string& title) {
    photoEditingToolBar->selectToolOfTitle(title);
}

void PhotoEditViewController::artworkRemoved(const ArtworkModelPtr& model) {
    // Like styleRemoved, this needs an open project and a model with a guid.
    if (auto project = activeProject(); project && model && !model->guid.empty())
        project->removeArtwork(model->guid);
}

void PhotoEditViewController::showStickerNotStoredAlert() {
    VRNAccessChecker::showNotEnoughStorageSettingAlert(
        kStickerNotStoredTitle, kStickerNotStoredMessage,
        std::static_pointer_cast<ui::ViewController>(selfPtr()));
}

void PhotoEditViewController::presentArtWorks() {
    // The chooser is a shared instance, so its delegate, background and frame are set again on
    // every presentation.
    auto chooser = VRNArtWorkViewController::sharedInstance();
    chooser->view()->setBackgroundColor(ui::Color::clear());
    chooser->setCustomDelegate(std::static_pointer_cast<VRNArtWorkViewControllerDelegate>(selfPtr()));
    chooser->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    chooser->view()->setFrame(view()->frame());
    // The starting category is chosen only the first time this controller opens the chooser; later
    // openings leave the category alone.
    if (!boolFirstTimeArtWorkPresented) {
        boolFirstTimeArtWorkPresented = true;
        chooser->selectArtworkCategory("Birthday");
    }
    presentViewController(chooser, true);
}

// Adds a sticker in the middle of the canvas, sets the panel to match it and then stores it in the
// project. The info must not be null; selectedArtworkInfo checks it and its image before calling.
void PhotoEditViewController::placeArtwork(const VRNArtworkInfoPtr& info) {
    auto model =
        ArtworksController::sharedInstance().addNewArtworkWithImage(info->imgArtwork, info->isColorable);
    if (!model) return;
    auto container = model->artworksContainerView;
    auto canvas = getCanvasView();
    // Half the canvas size in the canvas's own coordinates: a canvas of 300 by 400 puts the centre
    // at (150, 200).
    container->setCenter({canvas->bounds().width() / 2, canvas->bounds().height() / 2});
    container->setOwnedDelegate(ArtworksCViewDelegateImpl::initWithViewController(
        std::static_pointer_cast<ArtworksEditorHost>(selfPtr())));
    container->addToParentView(canvas);
    container->appearResizibleViewWithAnimation();
    artworksPanel->enableEditingTools(true);
    // The controls take their values from the new model, so they do not go on showing those of the
    // sticker selected before.
    artworksPanel->setOpacitySliderValue(model->flOpacity);
    artworksPanel->setSelectedColorIndex(model->colorSelectedIndex);
    artworksPanel->enableColorPalet(model->isColorable);
    auto project = activeProject();
    // Without a project the sticker is only on the canvas, and no alert is shown.
    if (!project) return;
    // The sticker stays on the canvas either way; the user learns it will not be kept.
    const auto stored = project->addArtwork(model);
    // Only these two results raise the alert; any other result passes silently.
    if (stored == PhotoEditorProject::ArtworkStoreResult::NoSpace ||
        stored == PhotoEditorProject::ArtworkStoreResult::WriteFailed)
        showStickerNotStoredAlert();
}

// Rebuilds the stored stickers in the order the project returns them, each one added after those
// before it.
void PhotoEditViewController::restoreArtworks() {
    auto project = activeProject();
    if (!project) return;
    auto self = selfPtr();
    auto canvas = vrZoomableView->getCanvasView();
    for (const auto& model : project->getArtWorks()) {
        // The store takes the model in before its container is read; a model that still has no
        // container is skipped.
        ArtworksController::sharedInstance().addArtWorkModelFromPrevState(model);
        auto container = model->artworksContainerView;
        if (!container) continue;
        container->setOwnedDelegate(ArtworksCViewDelegateImpl::initWithViewController(
            std::static_pointer_cast<ArtworksEditorHost>(self)));
        if (model->isColorable) {
            // The colour is derived again from the swatch name and written to both the model and
            // the view.
            const auto colour = ArtworksContainerView::patternColorNamed(model->strColorPatternImageName);
            model->colorSelected = colour;
            container->changeArtworkColor(colour);
        }
        container->contentView->setAlpha(model->flOpacity);
        // A stored frame without width or height is ignored, and the container keeps the size it
        // was made with. The frame is set before the rotation below, so it describes the unturned
        // view.
        if (model->frame.width() > 0 && model->frame.height() > 0) container->setFrame(model->frame);
        // Only the turn comes back: the stored size already holds any scaling.
        container->flCurrentRotation = std::atan2(model->transform.b, model->transform.a);
        // The angle comes from the first row of the stored matrix. With a = 0 and b = 2, atan2
        // gives a quarter turn and the factor 2 is dropped.
        container->setTransform(ui::AffineTransform::rotation(container->flCurrentRotation));
        container->addToParentView(canvas);
    }
}

// Handles the chooser's answer, with or without a picked image. Either way the sticker panel
// becomes the active one and the chooser is dismissed.
void PhotoEditViewController::selectedArtworkInfo(const VRNArtworkInfoPtr& info) {
    if (info && info->imgArtwork) {
        placeArtwork(info);
    } else {
        auto active = std::dynamic_pointer_cast<ArtworksContainerView>(
            ResizeableContainerView::getActiveContainerView());
        // Nothing was picked, so the tools stay on only if a sticker is active, still on the
        // canvas and marked as selected.
        if (!(active && active->superview() && active->isSelectedStyle))
            artworksPanel->enableEditingTools(false);
    }
    // Set before the panel is presented, so code that compares against the active panel already
    // sees the sticker panel.
    viewActivePanel = artworksPanel.get();
    presentFeaturePanel(artworksPanel.get(), false);
    photoEditingToolBar->selectToolOfTitle("Sticker");
    VRNArtWorkViewController::sharedInstance()->dismissArtWorkVC();
}

void PhotoEditViewController::applyPromoArtwork() {
    auto& holder = VRNPromoArtworkManager::shareInstance();
    // Works on a copy, so the holder can be emptied below while the info is still in use.
    auto info =
        holder.infoSelectedPromoArtwork() ? holder.infoSelectedPromoArtwork()->mutableCopy() : nullptr;
    if (info && info->imgArtwork) {
        // Cleared before placing, so the same promo artwork is not placed again on the next call.
        holder.setInfoSelectedPromoArtwork(nullptr);
        hideRequiredToolManagers();
        selectedArtworkInfo(info);
    } else {
        // With no usable promo artwork the editor opens on the filter tool instead.
        manuallySelectToolOfTitle("Filter", false);
    }
}

void PhotoEditViewController::removeDefaultText() {
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    if (!active) return;
    auto model = StyleController::sharedInstance().findStyleInfoModelByID(active->uniqueIdenfier);
    // The comparison is exact: any edit to the default words keeps the item, and retyping them
    // unchanged does not.
    if (model && model->strText == StyleController::kDefaultText) active->deleteResizableCV();
}

void PhotoEditViewController::deSelectActiveTextAndStickerView() {
    // Both panels are used unchecked, so they must have been made before this is called.
    viewTextPanel->enableEditingTools(false);
    artworksPanel->enableEditingTools(false);
    auto active = ResizeableContainerView::getActiveContainerView();
    // Deselects only for a text item or a sticker. A null active view fails both casts, so nothing
    // happens then.
    if (std::dynamic_pointer_cast<StyleContainerView>(active) ||
        std::dynamic_pointer_cast<ArtworksContainerView>(active))
        ResizeableContainerView::deselectAllContainerView();
}

void PhotoEditViewController::resetAllWhenExitEditing() {
    // Both stores are shared instances that outlive this controller; left filled, they would carry
    // this session's items into the next one.
    StyleController::sharedInstance().resetStyleContainer();
    ArtworksController::sharedInstance().removeAllArtworksModel();
}

} // namespace tintora
