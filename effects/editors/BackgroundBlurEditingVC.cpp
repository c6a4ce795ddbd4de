/*
 * Connects the blur slider, the tool buttons and the media picker to one project model and the
 * canvas that draws it. The canvas is given the same model, so a change is written to the model
 * first and the canvas is refreshed afterwards. Picking a photo starts mask generation, and the
 * current model is replaced only once a new one has been made from the photo and its mask. Actions
 * that lead away from the canvas end a held comparison, either directly or through a callback
 * handed to the editor kit.
 */
#include "effects/editors/BackgroundBlurEditingVC.h"

#include "effects/core/RenderingResources.h"
#include "effects/editors/EffectEditorKit.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

BackgroundBlurEditingVC::~BackgroundBlurEditingVC() {
    EffectEditorKit::releaseMemoryOfClosedScreen();
}

void BackgroundBlurEditingVC::didCreate() {
    ViewController::didCreate();
    maskGenerator = MaskGenerator::create();
}

void BackgroundBlurEditingVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(EffectEditorKit::backgroundColor());
    canvasView = ui::make<BackgroundBlurCanvasContainerView>(ui::Rect{});
    canvasView->accessibilityIdentifier = "backgroundBlurCanvas";
    canvasView->projectModel = projectModel;
    root->addSubview(canvasView);

    auto self = std::static_pointer_cast<BackgroundBlurEditingVC>(shared_from_this());
    // The button and notification callbacks hold the screen weakly, so they do not keep it alive
    // and do nothing once it is gone.
    std::weak_ptr<BackgroundBlurEditingVC> weak = self;
    sliderWithLabel = UISliderWithLabel::create(ui::Rect{0, 0, 320, 44});
    sliderWithLabel->accessibilityIdentifier = "blurSlider";
    sliderWithLabel->uiSliderDelegate = self;
    root->addSubview(sliderWithLabel);
    // Without a model the slider still starts at a defined strength, the default one.
    sliderWithLabel->setValue(
        projectModel ? projectModel->blurValue : BackgroundBlurProjectModel::kDefaultBlurValue, false, true);

    // Drag frames are previews; the full-size picture catches up when the finger lifts.
    if (sliderWithLabel->slider)
        sliderWithLabel->slider->addTarget(
            [weak](ui::Control&) {
                if (auto s = weak.lock())
                    if (s->canvasView) s->canvasView->finishRefresh();
            },
            ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);

    // Wraps a member function as a callback without arguments; the weak pointer is locked for the
    // length of the call, so the screen cannot be destroyed halfway through it.
    auto act = [weak](void (BackgroundBlurEditingVC::*fn)()) {
        return [weak, fn] {
            if (auto s = weak.lock()) (s.get()->*fn)();
        };
    };
    m_topBar = EffectEditorKit::topBar(act(&BackgroundBlurEditingVC::backBtnPressed),
                                       act(&BackgroundBlurEditingVC::saveBtnPressed),
                                       act(&BackgroundBlurEditingVC::sharePressed));
    m_picker = EffectEditorKit::iconButton("btnPickerPressed", "ee_photo",
                                           act(&BackgroundBlurEditingVC::imageRepickPressed));
    m_mask = EffectEditorKit::iconButton("btnMaskPressed", "ee_mask",
                                         act(&BackgroundBlurEditingVC::maskEditBtnPressed));
    m_compare =
        EffectEditorKit::compareButton("btnComparePressed", act(&BackgroundBlurEditingVC::beforePressed),
                                       act(&BackgroundBlurEditingVC::afterPressed));
    m_topBar.addTo(*root);
    for (auto& b : {m_picker, m_mask, m_compare})
        root->addSubview(b);

    sharePresenter = SharePresenter::create(shared_from_this());
    mediaPickerPresenter = MediaPickerPresenter::create();

    auto& center = fnd::NotificationCenter::defaultCenter();
    // Both notifications lead to afterPressed. If the app leaves the screen while compare is held,
    // the touch's end may not arrive, and the original photo would otherwise stay over the canvas.
    m_backgroundToken = center.addObserver(ui::Application::DidEnterBackgroundNotification, nullptr,
                                           [weak](const fnd::Notification&) {
                                               if (auto s = weak.lock()) s->willResignActive();
                                           });
    m_activeToken = center.addObserver(ui::Application::DidBecomeActiveNotification, nullptr,
                                       [weak](const fnd::Notification&) {
                                           if (auto s = weak.lock()) s->willAssignActive();
                                       });
}

void BackgroundBlurEditingVC::viewDidLayoutSubviews() {
    const auto b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double w = b.size.width, icon = EffectEditorKit::TopBar::kIconSide;
    const double barBottom = m_topBar.layout(w, insets.top);
    // The lower controls are placed from the bottom up: a height of 800 with a bottom inset of 34
    // puts the slider's top at 800 - 34 - 44 - 24 = 698. The tool row sits above it, and the
    // canvas takes what remains under the top bar.
    const double sliderTop = b.size.height - insets.bottom - 44 - 24;
    sliderWithLabel->setFrame({{16, sliderTop}, {w - 32, 44}});
    const double toolsTop = sliderTop - icon - 16;
    m_picker->setFrame({{12, toolsTop}, {icon, icon}});
    m_mask->setFrame({{(w - icon) / 2, toolsTop}, {icon, icon}});
    m_compare->setFrame({{w - 12 - icon, toolsTop}, {icon, icon}});
    // On a very short view the tools can reach the top bar; the limit at zero keeps the canvas
    // height from turning negative.
    canvasView->setFrame({{0, barBottom}, {w, std::max(0.0, toolsTop - 8 - barBottom)}});
}

void BackgroundBlurEditingVC::sliderWithLabelValueChanged(float value) {
    if (!projectModel) return;
    // Stored before the refresh, because the canvas draws from the model. finishRefresh follows
    // when the touch ends.
    projectModel->blurValue = value;
    canvasView->refresh();
}

void BackgroundBlurEditingVC::beforePressed() {
    if (canvasView) canvasView->showOriginal(true);
}

void BackgroundBlurEditingVC::afterPressed() {
    if (canvasView) canvasView->showOriginal(false);
}

void BackgroundBlurEditingVC::backBtnPressed() {
    EffectEditorKit::back(*this, [this] { afterPressed(); });
}

void BackgroundBlurEditingVC::saveImage(TNShareType type) {
    // The kit gets two callbacks, one that ends the comparison and one that renders the picture.
    // The second returns null when there is no canvas to render.
    EffectEditorKit::save([this] { afterPressed(); }, sharePresenter, type,
                          [this]() -> platform::graphics::ImagePtr {
                              auto canvas = canvasView ? canvasView->drawingCanvas : nullptr;
                              return canvas ? canvas->renderedImage() : nullptr;
                          });
}

void BackgroundBlurEditingVC::maskEditBtnPressed() {
    // Done ahead of the checks, so the comparison ends even when the mask editor cannot be opened.
    afterPressed();
    if (!projectModel || !projectModel->originalImageModel || !projectModel->maskImageModel) return;
    EffectEditorKit::presentMaskEditor(shared_from_this(), projectModel->originalImageModel->image,
                                       projectModel->maskImageModel->image,
                                       std::static_pointer_cast<BackgroundBlurEditingVC>(shared_from_this()));
}

void BackgroundBlurEditingVC::didFinishMaskEditing(
    const std::shared_ptr<platform::gpu::Texture>& maskTexture) {
    if (!projectModel) return;
    // A texture that cannot be turned into an image leaves the current mask and picture as they
    // were.
    if (auto mask = ImageModel::create(RenderingResources::shared().makeImage(maskTexture, true))) {
        projectModel->maskImageModel = mask;
        canvasView->refresh();
    }
}

void BackgroundBlurEditingVC::imageRepickPressed() {
    afterPressed();
    if (!mediaPickerPresenter) return;
    mediaPickerPresenter->delegate = std::static_pointer_cast<BackgroundBlurEditingVC>(shared_from_this());
    mediaPickerPresenter->mediaFilter = PickerMediaType::image;
    mediaPickerPresenter->selectionLimit = 1;
    mediaPickerPresenter->presentPickerOn(shared_from_this());
}

void BackgroundBlurEditingVC::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // Touches are enabled before the early returns, so a cancelled or unreadable pick leaves a
    // usable screen.
    view()->userInteractionEnabled = true;
    if (media.empty() || !media.front()) return;
    auto photo = media.front()->getImage();
    if (!photo) return;
    m_hud = ui::ProgressHUD::create(view().get(), kProgressText);
    view()->addSubview(m_hud);
    m_hud->showAnimated(true);
    std::weak_ptr<BackgroundBlurEditingVC> weak =
        std::static_pointer_cast<BackgroundBlurEditingVC>(shared_from_this());
    // The result comes back through a callback that carries the photo along, so a mask is paired
    // with the picture it was made for.
    maskGenerator->generateMaskWith(
        photo, false,
        [weak, photo](MaskGenerator::ImagePtr mask, std::optional<MaskGeneratorError> error) {
            // Views may be changed only on the main thread, so the result is passed to the main
            // queue whichever thread delivers it. The weak pointer is checked there, since the
            // screen can close in the meantime.
            fnd::dispatch::main().async([weak, photo, mask, error] {
                auto self = weak.lock();
                if (!self) return;
                // The overlay is removed before the outcome is examined, so success and failure
                // both clear it.
                if (self->m_hud) self->m_hud->hideAnimated(true);
                self->m_hud.reset();
                self->view()->userInteractionEnabled = true;
                if (error) {
                    StandardAlerts::showErrorAlertWithError(*self, toError(*error));
                    return;
                }
                self->replacePhoto(photo, mask);
            });
        },
        true);
}

void BackgroundBlurEditingVC::replacePhoto(const platform::graphics::ImagePtr& photo,
                                           const platform::graphics::ImagePtr& mask) {
    // A missing mask and a model that cannot be made are treated alike: the alert appears and the
    // old photo stays, since nothing has been replaced yet.
    auto model = mask ? BackgroundBlurProjectModel::create(photo, mask) : nullptr;
    if (!model) {
        StandardAlerts::showErrorAlertWithError(*this, std::nullopt);
        return;
    }
    projectModel = model;
    // The screen and the canvas each keep a pointer to the model, and both must change together;
    // otherwise the slider would alter a model that is not being drawn.
    canvasView->projectModel = model;
    // Marks the canvas as not yet built, so the layout pass forced below sets it up for the new
    // photo rather than keeping the old one's views.
    canvasView->isUIInitialized = false;
    canvasView->setNeedsLayout();
    canvasView->layoutIfNeeded();
    // The new model brings its own strength, so the slider has to follow it.
    sliderWithLabel->setValue(model->blurValue, false, false);
}

} // namespace tintora
