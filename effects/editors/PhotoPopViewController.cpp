/*
 * Shows a photo with one colour preset applied and lets the user change the preset or the photo,
 * compare, save and share. The project model is the shared state: the canvas holds the same
 * object, and a choice in the list reaches it through didSelectEffect, which then redraws. The
 * image has to be set before the view loads, because viewDidLoad builds the first model from it;
 * replacePhoto later swaps image and model together. afterAction ends the compare view and is
 * called wherever the screen might otherwise go on showing the original.
 */
#include "effects/editors/PhotoPopViewController.h"

#include "effects/editors/EffectEditorKit.h"
#include "platform/ui/Application.h"
#include "ui/StandardAlerts.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

PhotoPopViewController::~PhotoPopViewController() {
    EffectEditorKit::releaseMemoryOfClosedScreen();
}

platform::graphics::ImagePtr
PhotoPopViewController::scaledForEditor(const platform::graphics::ImagePtr& photo) {
    return EffectEditorKit::limitedPhoto(photo, kMaxPhotoSide);
}

void PhotoPopViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(EffectEditorKit::backgroundColor());
    // The image is taken as it stands, so the limit of kMaxPhotoSide has to be applied before it
    // is set. The result can be null, which is why later methods test projectModel.
    projectModel = PhotoPopProjectModel::create(image, PhotoPopEffectType::red);
    canvasContainerView = ui::make<PhotoPopCanvasView>(ui::Rect{});
    canvasContainerView->accessibilityIdentifier = "photoPopCanvas";
    canvasContainerView->projectModel = projectModel;
    root->addSubview(canvasContainerView);
    colorCollectionView = ui::make<PopEffectCollectionView>(ui::Rect{});
    root->addSubview(colorCollectionView);

    // The screen owns the buttons and the buttons keep these callbacks. A strong reference here
    // would form a cycle, and the screen would never be destroyed.
    std::weak_ptr<PhotoPopViewController> weak =
        std::static_pointer_cast<PhotoPopViewController>(shared_from_this());
    // Turns a method of this class into a callback that does nothing once the screen is gone. The
    // get() is needed because shared_ptr has no operator for member pointers.
    auto act = [weak](void (PhotoPopViewController::*fn)()) {
        return [weak, fn] {
            if (auto self = weak.lock()) (self.get()->*fn)();
        };
    };
    m_topBar = EffectEditorKit::topBar(act(&PhotoPopViewController::backBtnPressed),
                                       act(&PhotoPopViewController::saveBtnPressed),
                                       act(&PhotoPopViewController::shareBtnPressed));
    m_picker = EffectEditorKit::iconButton("btnPickerPressed", "ee_photo",
                                           act(&PhotoPopViewController::openPickerPressed));
    m_compare =
        EffectEditorKit::compareButton("btnComparePressed", act(&PhotoPopViewController::beforeAction),
                                       act(&PhotoPopViewController::afterAction));
    m_topBar.addTo(*root);
    for (auto& b : {m_picker, m_compare})
        root->addSubview(b);

    sharePresenter = SharePresenter::create(shared_from_this());
    mediaPickerPresenter = MediaPickerPresenter::create();

    auto& center = fnd::NotificationCenter::defaultCenter();
    // A held compare button may never see its release when the app leaves the foreground. Both
    // notifications therefore end in afterAction, which brings the effect back.
    m_backgroundToken = center.addObserver(ui::Application::DidEnterBackgroundNotification, nullptr,
                                           [weak](const fnd::Notification&) {
                                               if (auto self = weak.lock()) self->willResignActive();
                                           });
    m_activeToken = center.addObserver(ui::Application::DidBecomeActiveNotification, nullptr,
                                       [weak](const fnd::Notification&) {
                                           if (auto self = weak.lock()) self->willAssignActive();
                                       });
}

// Delegate and data source are set before selectEffect, because that call reloads the list and
// lays it out at once. It does not call didSelectEffect, so the model keeps its preset.
void PhotoPopViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto self = std::static_pointer_cast<PhotoPopViewController>(shared_from_this());
    colorCollectionView->effectSelectionDelegate = self;
    colorCollectionView->setDelegate(colorCollectionView);
    colorCollectionView->setDataSource(colorCollectionView);
    // The list shows what the canvas shows: the model's preset, red for a new model.
    colorCollectionView->selectEffect(projectModel ? projectModel->effectType : PhotoPopEffectType::red);
}

// Works upwards from the bottom edge and gives the canvas what remains. With a height of 800 and a
// bottom inset of 34 the list starts at 800 - 34 - 96 - 8 = 662, and the two tool buttons end 8
// points above it.
void PhotoPopViewController::viewDidLayoutSubviews() {
    const auto b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double w = b.size.width, icon = EffectEditorKit::TopBar::kIconSide;
    const double barBottom = m_topBar.layout(w, insets.top);
    const double listH = 96;
    const double listTop = b.size.height - insets.bottom - listH - 8;
    colorCollectionView->setFrame({{0, listTop}, {w, listH}});
    const double toolsTop = listTop - icon - 8;
    m_picker->setFrame({{12, toolsTop}, {icon, icon}});
    m_compare->setFrame({{w - 12 - icon, toolsTop}, {icon, icon}});
    // On a very short view the tools can lie above the end of the bar. With toolsTop 90 and
    // barBottom 100 the height would be -18, so it is held at 0.
    canvasContainerView->setFrame({{0, barBottom}, {w, std::max(0.0, toolsTop - 8 - barBottom)}});
}

void PhotoPopViewController::beforeAction() {
    if (canvasContainerView) canvasContainerView->showOriginal(true);
}

void PhotoPopViewController::afterAction() {
    if (canvasContainerView) canvasContainerView->showOriginal(false);
}

void PhotoPopViewController::backBtnPressed() {
    EffectEditorKit::back(*this, [this] { afterAction(); });
}

// Save and share differ only in the type passed in. The picture comes from a callback that gives
// null while there is no canvas.
void PhotoPopViewController::saveImage(TNShareType type) {
    EffectEditorKit::save([this] { afterAction(); }, sharePresenter, type,
                          [this]() -> platform::graphics::ImagePtr {
                              auto canvas =
                                  canvasContainerView ? canvasContainerView->photoPopMetalCanvas : nullptr;
                              if (!canvas) return nullptr;
                              // The current effect at full size, never the compare image.
                              canvas->draw();
                              return canvas->renderedImage();
                          });
}

void PhotoPopViewController::openPickerPressed() {
    afterAction();
    presentMediaPicker();
}

void PhotoPopViewController::presentMediaPicker() {
    if (!mediaPickerPresenter) return;
    mediaPickerPresenter->delegate = std::static_pointer_cast<PhotoPopViewController>(shared_from_this());
    mediaPickerPresenter->mediaFilter = PickerMediaType::image;
    // didFinishPickingWithMedia reads only the first entry, so a higher limit would drop the other
    // choices.
    mediaPickerPresenter->selectionLimit = 1;
    mediaPickerPresenter->presentPickerOn(shared_from_this());
}

void PhotoPopViewController::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // An empty result or an entry without a picture leaves the current photo and preset in place.
    if (media.empty() || !media.front()) return;
    if (auto photo = media.front()->getImage()) replacePhoto(photo);
}

void PhotoPopViewController::replacePhoto(const platform::graphics::ImagePtr& photo) {
    auto limited = scaledForEditor(photo);
    auto model = PhotoPopProjectModel::create(limited, PhotoPopEffectType::red);
    // The new model is checked before any member changes, so a photo that gives no model leaves
    // the old picture, model and canvas working together.
    if (!model) {
        StandardAlerts::showErrorAlertWithError(*this, std::nullopt);
        return;
    }
    image = limited;
    projectModel = model;
    canvasContainerView->projectModel = projectModel;
    // The flag is cleared and the pass is requested before layoutIfNeeded, which runs only a
    // pending pass. The canvas thus lays itself out with the new model before the preset is set
    // below.
    canvasContainerView->isUIInitialized = false;
    canvasContainerView->setNeedsLayout();
    canvasContainerView->layoutIfNeeded();
    // The list only moves its mark and does not report back, so the model is set to red by a call
    // of its own.
    colorCollectionView->selectDefaultEffect();
    projectModel->updateEffect(PhotoPopEffectType::red);
}

void PhotoPopViewController::didSelectEffect(PhotoPopEffectType type) {
    if (!projectModel) return;
    // The model changes before the draw, so that the draw works with the new preset. The inner
    // canvas is tested separately because it can still be missing.
    projectModel->updateEffect(type);
    if (canvasContainerView && canvasContainerView->photoPopMetalCanvas)
        canvasContainerView->photoPopMetalCanvas->draw();
}

} // namespace tintora
