/*
 * Keeps the selected text item, the text panel and the project in step. A change is handed to the
 * shared StyleController, which returns a model; that model's container view takes the old one's
 * place on the canvas, and the project is told by guid. Colour and wording changes both end in
 * updateSelectedTextureWithStyleAtIndex, which also records the style index in the editor through
 * a shared pointer. makePanel has to run first, because the methods that work on the panel return
 * early while the weak panel reference is empty.
 */
#include "photoeditor/PhotoEditTextHosting.h"
#include "content/DownloadedFonts.h"

#include "photoeditor/VRZoomableImageView.h"
#include "projects/services/PhotoEditorProject.h"
#include "routing/VRNAccessChecker.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;

// The callback is asked on each call, so the answer follows whatever canvas the editor has at that
// moment. Callers get null when there is none. The callback itself must be set, since calling an
// empty std::function throws.
std::shared_ptr<ImageContainerView> PhotoEditTextHosting::canvasView() const {
    auto canvas = m_parts.canvas();
    return canvas ? canvas->getCanvasView() : nullptr;
}

// Makes a fresh delegate per call; every container this class puts on the canvas gets its own. If
// the host has expired, the weak pointer locks to null and that null is passed on.
std::shared_ptr<StyleCViewDelegateImpl> PhotoEditTextHosting::itemDelegate() const {
    return StyleCViewDelegateImpl::initWithViewController(m_parts.styleHost.lock());
}

std::shared_ptr<TextPanelView>
PhotoEditTextHosting::makePanel(ui::View& container, const std::shared_ptr<TextPanelViewDelegate>& delegate) {
    // Fonts of downloaded packs join the font list (after the shipped ones) before the strip
    // reads it.
    StyleController::sharedInstance().dataModel->loadDownloadedFontStyleProperties(
        DownloadedFonts::shared().fontEntries());
    // A subview's frame is in its parent's coordinates, so the origin is zero and only the
    // container's size is taken.
    auto panel =
        TextPanelView::create(ui::Rect(0, 0, container.bounds().width(), container.bounds().height()));
    panel->initialize();
    panel->setTextPanelViewDelegate(delegate);
    panel->accessibilityIdentifier = "viewTextPanel";
    container.addSubview(panel);
    auto& store = StyleController::sharedInstance();
    // Without a canvas the store keeps the sizes it had, and the panel is still made and returned.
    if (auto canvas = m_parts.canvas()) {
        store.setCanvasSize(canvas->getCanvasSize());
        store.setCanvasMaskSize(canvas->getCanvasMaskSize());
    }
    // Held weakly, so this member does not keep the panel alive; the methods below lock it and
    // give up when it has gone.
    m_panel = panel;
    return panel;
}

void PhotoEditTextHosting::didSelectColorWithColorProperty(const std::shared_ptr<ColorProperty>& property) {
    if (!property) return;
    // The swatch's image name travels with the colour read from it, so the model ends up holding
    // both.
    selectedTextureColor(StyleController::patternColorNamed(property->strColorImageName),
                         property->colorInverse, property->colorIndex, property->strColorImageName);
}

// Restyles the active text item by having the store rebuild it and then swapping the views.
// Recolouring and restoring pass false for requireNewVariation; a finished text entry passes true.
void PhotoEditTextHosting::updateSelectedTextureWithStyleAtIndex(std::int64_t index,
                                                                 bool requireNewVariation) {
    auto viewTextPanel = m_panel.lock();
    // Runs before the checks below, so gestures in progress stop even when no text item turns out
    // to be active.
    if (auto host = m_parts.styleHost.lock()) host->cancelGestureRecognizers();
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    if (!active || !viewTextPanel) return;
    // This strong reference keeps the previous view alive across the store's update, so it can
    // still be taken off the canvas afterwards.
    auto old = active;
    auto model = StyleController::sharedInstance().updateStyleContainerViewBy(active->uniqueIdenfier, index,
                                                                              requireNewVariation);
    // The panel's identifier and the recorded index are updated even if the store returns a model
    // without a view; only the swap and the project update need the view.
    if (model) viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    *m_parts.selectedTexture = index;
    if (!model || !model->viewStyleContainer) return;
    model->viewStyleContainer->setCustomDelegate(itemDelegate());
    // Remove first, then add: if the store hands back the same container, the opposite order would
    // leave it off the canvas.
    old->removeFromSuperview();
    model->viewStyleContainer->addToParentView(canvasView());
    // The panel's current opacity is put on the item again after the swap, so a rebuilt view
    // matches the slider.
    setOpacityToSelectedTexture(viewTextPanel->getCurrentOpacity());
    if (auto project = m_parts.project()) project->updateStyle(model->guid);
}

void PhotoEditTextHosting::selectedTextureColor(const platform::graphics::Color& color,
                                                const platform::graphics::Color& inverse, std::int64_t index,
                                                const std::string& patternImageName) {
    auto model = StyleController::sharedInstance().getSelectedModel();
    if (!model) return;
    // The colour goes into the model before the rebuild, which then reuses the recorded index.
    // With index 4 recorded, style 4 is applied again with the new colour and no new variation is
    // asked for.
    model->setColor(color);
    model->setColorInverse(inverse);
    model->setColorIndex(index);
    model->setStrColorName(patternImageName);
    if (auto host = m_parts.styleHost.lock()) host->cancelGestureRecognizers();
    updateSelectedTextureWithStyleAtIndex(*m_parts.selectedTexture, false);
}

// The value goes to the model and to the view on the canvas separately; either one may be absent
// without stopping the other.
void PhotoEditTextHosting::setOpacityToSelectedTexture(double value) {
    if (auto model = StyleController::sharedInstance().getSelectedModel()) model->setOpacity(value);
    if (auto active = ResizeableContainerView::getActiveContainerView()) active->setOpacityValue(value);
}

void PhotoEditTextHosting::btnNewTextPressedOnStylePanel() {
    auto viewTextPanel = m_panel.lock();
    if (!viewTextPanel) return;
    if (auto host = m_parts.styleHost.lock()) host->cancelGestureRecognizers();
    // The button is off while the item is being added and comes back on below, whichever branch is
    // taken.
    viewTextPanel->enableBtnNewText(false);
    auto active = ResizeableContainerView::getActiveContainerView();
    auto model = StyleController::sharedInstance().addNewButtonPressed(active);
    if (model && model->viewStyleContainer) {
        model->viewStyleContainer->setCustomDelegate(itemDelegate());
        model->viewStyleContainer->addToParentView(canvasView());
        // The item stays on the canvas either way; without room the user is told, and the
        // next save that has room stores it.
        if (auto project = m_parts.project(); project && !project->addStyle(model))
            VRNAccessChecker::showNotEnoughStorageSettingAlert(
                "Not enough storage", "You can manage your storage in settings.", m_parts.screen.lock());
    } else if (auto text = std::dynamic_pointer_cast<StyleContainerView>(active)) {
        // The store added nothing, so the text item that was active before the press is made
        // active again.
        ResizeableContainerView::setActiveContainerView(text);
    }
    viewTextPanel->enableBtnNewText(true);
    viewTextPanel->enableEditingTools(true);
    // Goes through the editor's host instead of calling the method below directly, so the editor
    // decides how the panel is refreshed.
    if (auto host = m_parts.styleHost.lock()) host->setTextPanelProperties();
}

void PhotoEditTextHosting::setTextPanelProperties() {
    auto viewTextPanel = m_panel.lock();
    auto model = StyleController::sharedInstance().getSelectedModel();
    if (!model || !viewTextPanel) return;
    viewTextPanel->setUsedColor(model->colorIndex);
    // Font and identifier are set only when the panel shows another item; colour and opacity are
    // set on each call. An item without labels gives an empty font name.
    if (viewTextPanel->getSelectedStyleIdentifer() != model->uniqueIdentifier) {
        std::string font;
        if (model->styleDetailInfo && !model->styleDetailInfo->arrMuLabelDetailInfo.empty())
            font = model->styleDetailInfo->arrMuLabelDetailInfo.front()->strFontName.toString();
        viewTextPanel->setFont(font);
        viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    }
    viewTextPanel->setUsedOpacity(model->opacity);
}

void PhotoEditTextHosting::btnKeyboardPressedOnStylePanel() {
    auto screen = m_parts.screen.lock();
    if (!screen) return;
    auto board = ui::Storyboard::storyboardWithName(TextInputViewController::kStoryboardName);
    auto vc =
        board ? std::dynamic_pointer_cast<TextInputViewController>(
                    board->instantiateViewControllerWithIdentifier(TextInputViewController::kSceneIdentifier))
              : nullptr;
    // Reached with null if the storyboard, the scene or the cast to the expected controller type
    // fails; nothing is presented then.
    if (!vc) return;
    vc->setCustomDelegate(m_parts.inputDelegate.lock());
    if (auto model = StyleController::sharedInstance().getSelectedModel()) {
        // The default words open as an empty field, so the user does not have to delete them
        // first.
        vc->setTextInput(model->strText == StyleController::kDefaultText ? std::string() : model->strText);
        vc->setIsAutoLineBreak(model->autoLineBreak);
        vc->setTextAlignment(model->textAlignment);
    }
    vc->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    screen->presentViewController(vc, true);
}

void PhotoEditTextHosting::textInputDoneWithTextWithInputText(const std::string& text, std::int64_t alignment,
                                                              bool autoLineBreak) {
    auto viewTextPanel = m_panel.lock();
    // Taken before the store's update, so the style index read from it belongs to the item that
    // was selected when the text came in.
    auto before = StyleController::sharedInstance().getSelectedModel();
    auto active = ResizeableContainerView::getActiveContainerView();
    // The user's words stay out of the log.
    log::debug("Text entered (" + std::to_string(text.size()) + " bytes)");
    if (!active || !viewTextPanel) return;
    auto old = active;
    // First pass: the new words, alignment and line breaking. The restyle at the end is a second
    // pass over whatever item is then active.
    auto model = StyleController::sharedInstance().updateStyleContainerViewBy(active->uniqueIdenfier, text,
                                                                              autoLineBreak, alignment);
    if (model) viewTextPanel->setUsedStyleIdentifier(model->uniqueIdentifier);
    if (before) *m_parts.selectedTexture = before->styleIndex;
    if (model && model->viewStyleContainer) {
        model->viewStyleContainer->setCustomDelegate(itemDelegate());
        old->removeFromSuperview();
        model->viewStyleContainer->addToParentView(canvasView());
        setOpacityToSelectedTexture(viewTextPanel->getCurrentOpacity());
    }
    // A negative font index is raised to 0, so -1 applies style 0 while 3 stays 3.
    updateSelectedTextureWithStyleAtIndex(
        std::max<std::int64_t>(0, viewTextPanel->viewColStyle->getSelectedFontIndex()), true);
    viewTextPanel->enableEditingTools(true);
}

void PhotoEditTextHosting::styleRemoved(const std::shared_ptr<StyleInfoModel>& model) {
    // Removal is keyed by guid, so a model without one is skipped.
    if (auto project = m_parts.project(); project && model && !model->guid.empty())
        project->removeStyle(model->guid);
}

void PhotoEditTextHosting::removeDefaultText() {
    auto active =
        std::dynamic_pointer_cast<StyleContainerView>(ResizeableContainerView::getActiveContainerView());
    if (!active) return;
    auto model = StyleController::sharedInstance().findStyleInfoModelByID(active->uniqueIdenfier);
    // Only the exact default text counts, so an item where the user typed those same words is
    // deleted too.
    if (model && model->strText == StyleController::kDefaultText) active->deleteResizableCV();
}

void PhotoEditTextHosting::restoreStyles() {
    auto project = m_parts.project();
    if (!project) return;
    auto canvas = canvasView();
    auto& styles = StyleController::sharedInstance();
    for (const auto& model : project->getStyles()) {
        styles.styleFromAppLastState(model);
        // The model must be registered in the store first, since the rebuild looks it up by
        // identifier. Its own style index and a false variation flag ask for the stored look.
        auto rebuilt = styles.updateStyleContainerViewBy(model->uniqueIdentifier, model->styleIndex, false);
        // One item that cannot be rebuilt is passed over; the rest are still restored.
        if (!rebuilt || !rebuilt->viewStyleContainer) continue;
        rebuilt->viewStyleContainer->setCustomDelegate(itemDelegate());
        // Set on this container directly, because setOpacityToSelectedTexture acts on the selected
        // item and not on the one being restored.
        rebuilt->viewStyleContainer->contentView->setAlpha(rebuilt->opacity);
        rebuilt->viewStyleContainer->addToParentView(canvas);
    }
}

} // namespace tintora
