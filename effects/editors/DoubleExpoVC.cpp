/*
 * Runs the double-exposure editor, where a masked photo is combined with an overlay from the
 * packaged strip or the media picker. The project model is the shared state: picks, slider moves
 * and finished mask edits change it first and then notify the canvas container. One picker serves
 * both photo and overlay, and pickerShouldReplace remembers which was meant. A new photo needs a
 * new mask, made asynchronously, and the result is used only if no later request has been started.
 * The project model has to be set before the view loads, because viewDidLoad passes it on to the
 * canvas.
 */
#include "effects/editors/DoubleExpoVC.h"

#include "effects/editors/EffectEditorKit.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::ImagePtr;

namespace {
constexpr double kDoubleExpoTopBarHeight = 52;
constexpr double kDoubleExpoSliderHeight = 44;
constexpr double kDoubleExpoStripHeight = 76;
constexpr double kDoubleExpoButtonSide = 44;

std::shared_ptr<ui::Button> doubleExpoButton(const std::string& identifier, const std::string& imageName,
                                             const std::string& fallbackTitle) {
    auto b = ui::Button::create(ui::ButtonType::Custom,
                                ui::Rect(0, 0, kDoubleExpoButtonSide, kDoubleExpoButtonSide));
    b->accessibilityIdentifier = identifier;
    // A missing icon falls back to a text title, so the button can still be recognised.
    if (auto img = ImageEffects::vrn_imageWithName(imageName, platform::foundation::Bundle::main())) {
        b->setImage(img);
        // The whole button, as the other editors' top-bar icons are drawn.
        b->setImageContentMode(ui::ContentMode::ScaleAspectFit);
    } else {
        b->setTitle(fallbackTitle);
    }
    b->setTitleColor(Color::white());
    return b;
}
} // namespace

void DoubleExpoVC::didCreate() {
    maskGenerator = MaskGenerator::create();
}

DoubleExpoVC::~DoubleExpoVC() {
    EffectEditorKit::releaseMemoryOfClosedScreen();
}

std::vector<std::filesystem::path> DoubleExpoVC::packagedOverlayPaths() {
    std::vector<std::filesystem::path> paths(1); // the add-photo cell
    auto& bundle = platform::foundation::Bundle::main();
    for (int i = 1; i <= kPackagedOverlayCount; ++i) {
        auto path = bundle.pathForResource("image_" + std::to_string(i) + ".jpg", "");
        // Missing pictures are skipped without leaving a gap, so an index is not always the number
        // in the file name: without image_2.jpg, image_3.jpg sits at index 2.
        if (!path.empty()) paths.emplace_back(path);
    }
    return paths;
}

ImagePtr DoubleExpoVC::readOverlay(const std::filesystem::path& path) {
    platform::foundation::trace::Span span("decode.overlay");
    // Picked photos go through the same normalising step in replaceOriginalImage, so both kinds of
    // picture reach the model in the same form.
    return DoubleExpoModel::normalised(platform::graphics::ImageCodec::decodeFile(path.string()).image);
}

void DoubleExpoVC::loadPackagedOverlays() {
    m_overlayPaths = packagedOverlayPaths();
    // overlayImages and m_overlayPaths must stay index for index alike, including the empty first
    // entry, because overlayImageAt uses one index for both.
    overlayImages.assign(1, nullptr); // the add-photo cell
    // These models start without a picture; the file is read when overlayImageAt first asks for
    // it, so filling the list decodes nothing.
    for (std::size_t i = 1; i < m_overlayPaths.size(); ++i)
        overlayImages.push_back(std::make_shared<ImageModel>());
    // Index 0 is the add-photo cell, so the first real picture is at 1.
    selectedOverlayImageIndex = 1;
}

// Returns null for an index out of range, for the add-photo cell and for a picture that cannot be
// read. A decoded picture is kept in its model, so later calls do not read the file again; after a
// failed read the model stays empty and the next call tries once more.
std::shared_ptr<ImageModel> DoubleExpoVC::overlayImageAt(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= overlayImages.size()) return nullptr;
    auto& model = overlayImages[static_cast<std::size_t>(index)];
    if (!model) return nullptr;
    // A picture already put in place by setOverlayPicture is kept, and its file is not read.
    if (!model->image && index < static_cast<long>(m_overlayPaths.size()))
        model->image = readOverlay(m_overlayPaths[static_cast<std::size_t>(index)]);
    return model->image ? model : nullptr;
}

void DoubleExpoVC::setOverlayPicture(long index, const ImagePtr& picture) {
    if (index < 0 || static_cast<std::size_t>(index) >= overlayImages.size() || !picture) return;
    // The add-photo cell holds no model, so a picture given for index 0 is ignored.
    if (auto& model = overlayImages[static_cast<std::size_t>(index)]) model->image = picture;
}

// ---------------------------------------------------------------- the scene

void DoubleExpoVC::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(Color(0.08, 0.08, 0.09, 1));
    root->accessibilityIdentifier = "DoubleExpoVC";

    canvasContainerView = ui::make<DoubleExpoCanvasContainerView>();
    canvasContainerView->accessibilityIdentifier = "canvasContainerView";
    canvasContainerView->setBackgroundColor(Color(0.08, 0.08, 0.09, 1));
    canvasContainerView->setClipsToBounds(true);
    root->addSubview(canvasContainerView);

    m_topBar = ui::View::create();
    m_topBar->setBackgroundColor(Color(0.12, 0.12, 0.13, 1));
    backButton = doubleExpoButton("backButtonPressed", "de_back", "Back");
    changePhotoButton = doubleExpoButton("changeOriginalImageButtonPressed", "de_change_photo", "Photo");
    maskButton = doubleExpoButton("editMaskButtonPressed", "de_mask", "Mask");
    compareButton = doubleExpoButton("compareButton", "mask_compare", "A|B");
    shareButton = doubleExpoButton("shareButtonPressed", "de_share", "Share");
    saveButton = doubleExpoButton("saveButtonPressed", "de_save", "Save");
    for (const auto& b : {backButton, changePhotoButton, maskButton, compareButton, shareButton, saveButton})
        m_topBar->addSubview(b);
    root->addSubview(m_topBar);

    m_bottomPanel = ui::View::create();
    m_bottomPanel->setBackgroundColor(Color(0.12, 0.12, 0.13, 1));
    uiSliderWithLabel = UISliderWithLabel::create(ui::Rect(0, 0, 300, kDoubleExpoSliderHeight));
    uiSliderWithLabel->accessibilityIdentifier = "opacitySlider";
    m_bottomPanel->addSubview(uiSliderWithLabel);
    overlayCollectionView = OverlayCollectionView::create(ui::Rect(0, 0, 300, kDoubleExpoStripHeight));
    overlayCollectionView->accessibilityIdentifier = "overlayCollectionView";
    m_bottomPanel->addSubview(overlayCollectionView);
    root->addSubview(m_bottomPanel);

    // The weak pointer is of the base controller type, so each callback casts it down when it
    // runs. A closed screen gives null there and the action is skipped.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto on = [weakSelf](void (DoubleExpoVC::*fn)()) {
        return [weakSelf, fn](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<DoubleExpoVC>(weakSelf.lock())) ((*self).*fn)();
        };
    };
    backButton->addTarget(on(&DoubleExpoVC::backButtonPressed), ui::ControlEventTouchUpInside);
    changePhotoButton->addTarget(on(&DoubleExpoVC::changeOriginalImageButtonPressed),
                                 ui::ControlEventTouchUpInside);
    maskButton->addTarget(on(&DoubleExpoVC::editMaskButtonPressed), ui::ControlEventTouchUpInside);
    shareButton->addTarget(on(&DoubleExpoVC::shareButtonPressed), ui::ControlEventTouchUpInside);
    saveButton->addTarget(on(&DoubleExpoVC::saveButtonPressed), ui::ControlEventTouchUpInside);
    // Compare works while held: touching down shows the original, and release inside, release
    // outside or cancellation all end it. Leaving one of these out could keep the original on
    // screen with gestures still off.
    compareButton->addTarget(on(&DoubleExpoVC::beforeAction), ui::ControlEventTouchDown);
    compareButton->addTarget(on(&DoubleExpoVC::afterAction), ui::ControlEventTouchUpInside |
                                                                 ui::ControlEventTouchUpOutside |
                                                                 ui::ControlEventTouchCancel);
}

void DoubleExpoVC::layoutScene() {
    const auto b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double W = b.size.width;
    m_topBar->setFrame(ui::Rect(0, 0, W, insets.top + kDoubleExpoTopBarHeight));
    // Centres the buttons in the bar below the safe area: (52 - 44) / 2 = 4 points under the
    // inset.
    const double y = insets.top + (kDoubleExpoTopBarHeight - kDoubleExpoButtonSide) / 2;
    backButton->setFrame(ui::Rect(6, y, kDoubleExpoButtonSide, kDoubleExpoButtonSide));
    const std::vector<std::shared_ptr<ui::Button>> right = {changePhotoButton, maskButton, compareButton,
                                                            shareButton, saveButton};
    // The right-hand buttons are placed from the edge inward, so the list is walked backwards. At
    // a width of 390, save lands at x = 340, share at 292, and each further button 48 to the left.
    double x = W - 6 - kDoubleExpoButtonSide;
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
        (*it)->setFrame(ui::Rect(x, y, kDoubleExpoButtonSide, kDoubleExpoButtonSide));
        x -= kDoubleExpoButtonSide + 4;
    }
    // The controls need 44 + 76 + 12 = 132 points; with a bottom inset of 34 the panel is 166
    // high, and its background reaches the screen edge.
    const double panel = kDoubleExpoSliderHeight + kDoubleExpoStripHeight + 12 + insets.bottom;
    m_bottomPanel->setFrame(ui::Rect(0, b.size.height - panel, W, panel));
    uiSliderWithLabel->setFrame(ui::Rect(16, 6, W - 32, kDoubleExpoSliderHeight));
    overlayCollectionView->setFrame(ui::Rect(0, 6 + kDoubleExpoSliderHeight, W, kDoubleExpoStripHeight));
    const double top = insets.top + kDoubleExpoTopBarHeight;
    const ui::Rect canvasFrame(0, top, W, b.size.height - panel - top);
    // Layout can run often without a change in size, so the canvas and its inner views are given
    // frames only when the frame differs.
    if (canvasContainerView->frame() != canvasFrame) {
        canvasContainerView->setFrame(canvasFrame);
        // The gesture and scroll views do not exist until the canvas has been built, hence the
        // checks. Once present, they are resized here by hand to fill the container.
        if (canvasContainerView->gestureView)
            canvasContainerView->gestureView->setFrame(canvasContainerView->bounds());
        if (canvasContainerView->scrollView)
            canvasContainerView->scrollView->setFrame(canvasContainerView->bounds());
    }
}

void DoubleExpoVC::viewDidLayoutSubviews() {
    layoutScene();
}

void DoubleExpoVC::viewDidLoad() {
    auto self = std::static_pointer_cast<DoubleExpoVC>(shared_from_this());
    overlayCollectionView->overlayCollectionViewDelegate = self;
    // This reads the first packaged picture from its file if it has not been decoded yet.
    if (auto packaged = overlayImageAt(1)) overlayCollectionView->packagedOverlay = packaged->image;
    sharePresenter = SharePresenter::create(self);
    mediaPickerPresenter = MediaPickerPresenter::create();
    // The canvas keeps its own pointer to the model, so code that replaces projectModel later must
    // also set it here, as replaceOriginalImage does.
    canvasContainerView->projectModel = projectModel;
    canvasContainerView->delegate = self;
    uiSliderWithLabel->uiSliderDelegate = self;
    if (projectModel && projectModel->overlayImageModel)
        uiSliderWithLabel->setValue(projectModel->overlayImageModel->opacity, false, false);
    // Rows in the strip match the indexes of overlayImages, with the add-photo cell as row 0. The
    // selection is set before the reload that follows.
    overlayCollectionView->lastSelectedCell = ui::IndexPath(0, static_cast<int>(selectedOverlayImageIndex));
    overlayCollectionView->reloadData();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // Both notifications end a comparison, because a finger held on compare while the app goes to
    // the background may never produce a release event.
    m_backgroundToken =
        center.addObserver(ui::Application::DidEnterBackgroundNotification, nullptr,
                           [weakSelf](const platform::foundation::Notification&) {
                               if (auto s = std::dynamic_pointer_cast<DoubleExpoVC>(weakSelf.lock()))
                                   s->willResignActive();
                           });
    m_activeToken =
        center.addObserver(ui::Application::DidBecomeActiveNotification, nullptr,
                           [weakSelf](const platform::foundation::Notification&) {
                               if (auto s = std::dynamic_pointer_cast<DoubleExpoVC>(weakSelf.lock()))
                                   s->willAssignActive();
                           });
}

// ---------------------------------------------------------------- actions

void DoubleExpoVC::endComparison() {
    if (!canvasContainerView) return;
    canvasContainerView->setGestureEnabled(std::nullopt);
    canvasContainerView->showOriginal(false);
}

void DoubleExpoVC::setTouches(bool enabled) {
    // Uses the view only if it is already loaded, so changing touches does not itself cause the
    // view to load.
    if (auto v = viewIfLoaded()) v->userInteractionEnabled = enabled;
}

void DoubleExpoVC::backButtonPressed() {
    EffectEditorKit::back(*this, [this] { endComparison(); });
}

void DoubleExpoVC::changeOriginalImageButtonPressed() {
    // Must be set before the picker opens: didFinishPickingWithMedia reads it to decide whether
    // the pick becomes the photo or the overlay.
    pickerShouldReplace = ReplaceMode::originalImage;
    presentMediaPicker();
}

void DoubleExpoVC::shareButtonPressed() {
    save(TNShareType::SaveAndShare);
}

void DoubleExpoVC::saveButtonPressed() {
    save(TNShareType::SaveOnly);
}

ImagePtr DoubleExpoVC::renderedImage() {
    auto canvas = canvasContainerView ? canvasContainerView->doubleExpoMetalCanvasView : nullptr;
    // The canvas is rendered again before its picture is taken, and a failed render gives null
    // instead of an older composite.
    if (!canvas || !canvas->renderCanvas()) return nullptr;
    return canvas->compositedImage();
}

void DoubleExpoVC::save(TNShareType type) {
    // Rendering is passed as a callback rather than done up front, so the kit receives it along
    // with the step that ends the comparison.
    if (!EffectEditorKit::save([this] { endComparison(); }, sharePresenter, type,
                               [this] { return renderedImage(); }))
        platform::foundation::log::error("DoubleExpoVC:: nothing to save");
}

void DoubleExpoVC::editMaskButtonPressed() {
    endComparison();
    // The editor needs a photo to work on, so without one the button only ends the comparison.
    if (!projectModel || !projectModel->originalImage()) return;
    auto board = ui::Storyboard::storyboardWithName(MaskEditingVC::kStoryboardName);
    // A storyboard that cannot be found and a scene of another class both end as null, and nothing
    // is presented.
    auto editor = board ? std::dynamic_pointer_cast<MaskEditingVC>(
                              board->instantiateViewControllerWithIdentifier(MaskEditingVC::kSceneIdentifier))
                        : nullptr;
    if (!editor) return;
    editor->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    editor->image = projectModel->originalImage();
    editor->mask = projectModel->maskImage;
    editor->previewImage = projectModel->originalImage();
    // The edited mask comes back through didFinishMaskEditing; photo, current mask and delegate
    // are all set before the editor is presented.
    editor->delegate = std::static_pointer_cast<DoubleExpoVC>(shared_from_this());
    presentViewController(editor, true);
}

void DoubleExpoVC::beforeAction() {
    if (!canvasContainerView) return;
    // Gestures are off while the original covers the canvas, so the overlay cannot be moved
    // unseen. endComparison reverses both steps.
    canvasContainerView->setGestureEnabled(false);
    canvasContainerView->showOriginal(true);
}

void DoubleExpoVC::afterAction() {
    endComparison();
}

void DoubleExpoVC::willResignActive() {
    endComparison();
}

void DoubleExpoVC::willAssignActive() {
    endComparison();
}

// ---------------------------------------------------------------- photos

void DoubleExpoVC::presentMediaPicker() {
    endComparison();
    if (!mediaPickerPresenter) return;
    mediaPickerPresenter->delegate = std::static_pointer_cast<DoubleExpoVC>(shared_from_this());
    mediaPickerPresenter->mediaFilter = PickerMediaType::image;
    // One picture is enough, since only the first entry of the result is read.
    mediaPickerPresenter->selectionLimit = 1;
    mediaPickerPresenter->presentPickerOn(shared_from_this());
}

void DoubleExpoVC::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // Touches are off while the pick is handled, so each way out must restore them. The cancelled
    // and overlay paths do so here; the photo path leaves it to replaceOriginalImage, whose
    // failures restore them at once and whose success leaves it to the cross-fade.
    setTouches(false);
    ImagePtr image = (!media.empty() && media.front()) ? media.front()->getImage() : nullptr;
    if (!image) {
        setTouches(true);
        return;
    }
    if (pickerShouldReplace == ReplaceMode::originalImage) {
        replaceOriginalImage(image);
        return;
    }
    replaceOverlay(image);
    if (overlayCollectionView) overlayCollectionView->selectPickedOverlayCell();
    setTouches(true);
}

void DoubleExpoVC::replaceOriginalImage(const ImagePtr& picked) {
    // Normalised before the mask is requested, so the mask is made from the very image that goes
    // into the new model.
    auto image = DoubleExpoModel::normalised(picked);
    auto root = view();
    m_hud = ui::ProgressHUD::create(root.get(), kProgressText);
    root->addSubview(m_hud);
    m_hud->showAnimated(true);
    // Numbers the requests so that a late answer can be recognised: if request 7 is still running
    // when 8 starts, the result of 7 no longer matches m_maskRequest and is dropped.
    const auto request = ++m_maskRequest;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    maskGenerator->generateMaskWith(
        image, true,
        [weakSelf, image, request](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            // The result is moved to the main queue because it changes views and the model.
            // m_maskRequest is also compared there, on the thread that handles the interface.
            platform::foundation::dispatch::main().async([weakSelf, image, request, mask, error] {
                auto self = std::dynamic_pointer_cast<DoubleExpoVC>(weakSelf.lock());
                if (!self || request != self->m_maskRequest) return;
                if (self->m_hud) self->m_hud->hideAnimated(true);
                if (error || !mask) {
                    // An error, or a request that ended without a mask: the photo stays.
                    self->setTouches(true);
                    // Stays empty when the request ended with neither a mask nor an error; the
                    // alert is shown in that case too.
                    std::optional<platform::services::ServiceError> shown;
                    if (error) shown = toError(*error);
                    StandardAlerts::showErrorAlertWithError(*self, shown);
                    return;
                }
                // The overlay in use survives a change of photo. Only when the current model has
                // none is the picture selected in the strip taken, and that may be null as well.
                auto overlay = self->projectModel && self->projectModel->overlayImageModel
                                   ? self->projectModel->overlayImageModel->image
                                   : (self->selectedOverlay() ? self->selectedOverlay()->image : nullptr);
                auto model = std::make_shared<DoubleExpoModel>(image, mask, overlay);
                // Checked before anything is replaced, so an incomplete model leaves the old photo
                // on screen. The code further down reads the new overlay's opacity without a null
                // check and relies on this test.
                if (!model->isComplete()) {
                    self->setTouches(true);
                    StandardAlerts::showErrorAlertWithError(*self, std::nullopt);
                    return;
                }
                self->projectModel = model;
                self->canvasContainerView->projectModel = model;
                // Makes the forced layout pass build the canvas again for the new model instead of
                // keeping the views made for the previous photo.
                self->canvasContainerView->isUIInitialized = false;
                self->canvasContainerView->setNeedsLayout();
                self->canvasContainerView->layoutIfNeeded();
                // The cross-fade gives touches back when it ends.
                self->uiSliderWithLabel->setValue(model->overlayImageModel->opacity, false, false);
            });
        },
        true);
}

void DoubleExpoVC::replaceOverlay(const ImagePtr& image) {
    // If the model does not accept the picture, the canvas is not told anything and keeps showing
    // what it had.
    if (!projectModel || !projectModel->replaceOverlay(image)) {
        platform::foundation::log::error("DoubleExpoVC:: the overlay picture cannot be drawn");
        return;
    }
    if (!canvasContainerView) return;
    // The order matters: the model already holds the new picture when the selection rectangle is
    // set up, and the canvas is notified last, when rectangle and gestures are ready.
    // didFinishMaskEditing follows the same order.
    canvasContainerView->setupSelectionRect();
    canvasContainerView->setGestureEnabled(true);
    canvasContainerView->actionOccurred();
}

// ---------------------------------------------------------------- delegates

void DoubleExpoVC::didSelectOverlay(int row, const ImagePtr& image) {
    // Row 0 is the add-photo cell and has no picture of its own, so it opens the picker. Other
    // rows bring their picture with them and are applied at once.
    if (row == 0) {
        pickerShouldReplace = ReplaceMode::overlayImage;
        presentMediaPicker();
        return;
    }
    replaceOverlay(image);
}

void DoubleExpoVC::sliderWithLabelValueChanged(float value) {
    if (!projectModel || !projectModel->overlayImageModel) return;
    // Written to the model before the canvas is notified; the same value sets the slider again
    // when the view loads or the photo is replaced.
    projectModel->overlayImageModel->opacity = value;
    if (canvasContainerView) canvasContainerView->actionOccurred();
}

void DoubleExpoVC::didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) {
    if (!projectModel) return;
    // A texture that gives no image leaves the current mask in the model and the canvas untouched.
    auto mask = RenderingResources::shared().makeImage(maskTexture, true);
    if (!mask) return;
    projectModel->setMask(mask);
    // The model keeps the new mask even when there is no canvas to update.
    if (!canvasContainerView) return;
    canvasContainerView->setupSelectionRect();
    canvasContainerView->setGestureEnabled(true);
    canvasContainerView->actionOccurred();
}

} // namespace tintora
