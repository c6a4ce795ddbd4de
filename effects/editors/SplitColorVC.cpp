/*
 * Keeps the tabs, the slider, the ray list and the canvas in step around one project model. A
 * control's callback stores its value in the model, and refreshControls then reads the model to
 * set up the visible control and redraws the canvas. The opening animation takes the same path in
 * small steps, driven by the refresh manager while touches are off. The canvas holds its own
 * pointer to the model, so replacing the photo must change both pointers before the opening runs
 * again. Stored callbacks hold the controller weakly and do nothing once it is gone.
 */
#include "effects/editors/SplitColorVC.h"

#include "effects/core/RenderingResources.h"
#include "effects/editors/EffectEditorKit.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "ui/StandardAlerts.h"

#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

SplitColorVC::~SplitColorVC() {
    EffectEditorKit::releaseMemoryOfClosedScreen();
}

void SplitColorVC::didCreate() {
    ViewController::didCreate();
    maskGenerator = MaskGenerator::create();
}

void SplitColorVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(EffectEditorKit::backgroundColor());
    auto self = std::static_pointer_cast<SplitColorVC>(shared_from_this());
    std::weak_ptr<SplitColorVC> weak = self;

    canvasContainerView = ui::make<SplitColorCanvasView>(ui::Rect{});
    canvasContainerView->accessibilityIdentifier = "splitColorCanvas";
    root->addSubview(canvasContainerView);
    sliderWithLabel = UISliderWithLabel::create(ui::Rect{0, 0, 320, 44});
    sliderWithLabel->accessibilityIdentifier = "splitSlider";
    root->addSubview(sliderWithLabel);
    raysCollectionView = ui::make<RaysCV>(ui::Rect{0, 0, 320, 90});
    raysCollectionView->setHidden(true);
    root->addSubview(raysCollectionView);

    // The tabs are told apart later by comparing these item pointers, not by their tags or titles,
    // so the members must stay the very items the bar holds.
    bottomTabBar = ui::TabBar::create();
    bottomTabBar->accessibilityIdentifier = "splitTabBar";
    auto item = [](const char* title, const char* icon, const char* identifier, long tag) {
        auto it = ui::TabBarItem::create(title, EffectEditorKit::icon(icon),
                                         EffectEditorKit::icon(std::string(icon) + "_selected"), tag);
        it->accessibilityIdentifier = identifier;
        return it;
    };
    spreadTabBarItem = item("Spread", "tab_spread", "tabSpread", 0);
    angleTabBarItem = item("Angle", "tab_angle", "tabAngle", 1);
    colorTabBarItem = item("Color", "tab_color", "tabColor", 2);
    raysTabBarItem = item("Rays", "tab_rays", "tabRays", 3);
    bottomTabBar->setItems({spreadTabBarItem, angleTabBarItem, colorTabBarItem, raysTabBarItem});
    root->addSubview(bottomTabBar);

    // Turns a member function into a button action. The weak pointer matters because the
    // controller owns the buttons: a strong one would form a cycle and the destructor would not
    // run.
    auto act = [weak](void (SplitColorVC::*fn)()) {
        return [weak, fn] {
            if (auto s = weak.lock()) (s.get()->*fn)();
        };
    };
    m_topBar = EffectEditorKit::topBar(act(&SplitColorVC::backPressed), act(&SplitColorVC::saveBtnPressed),
                                       act(&SplitColorVC::shareBtnPressed));
    m_picker =
        EffectEditorKit::iconButton("btnPickerPressed", "ee_photo", act(&SplitColorVC::changePhotoPressed));
    m_mask = EffectEditorKit::iconButton("btnMaskPressed", "ee_mask", act(&SplitColorVC::editMaskBtnPressed));
    m_compare = EffectEditorKit::compareButton("btnComparePressed", act(&SplitColorVC::beforeAction),
                                               act(&SplitColorVC::afterAction));
    m_topBar.addTo(*root);
    for (auto& b : {m_picker, m_mask, m_compare})
        root->addSubview(b);

    // 1..8 of the screen's set-up.
    sliderWithLabel->uiSliderDelegate = self;
    // The first tab is selected before the delegate is set, so this initial choice cannot reach
    // tabBarDidSelectItem.
    if (!bottomTabBar->selectedItem() && !bottomTabBar->items().empty())
        bottomTabBar->setSelectedItem(bottomTabBar->items().front());
    bottomTabBar->delegate = self;
    // The model has to be assigned before the view loads for the canvas to receive it here. Later
    // only replacePhoto passes one on.
    canvasContainerView->projectModel = projectModel;
    refreshManager = RefreshManager::create(self, kOpeningDuration);
    sharePresenter = SharePresenter::create(shared_from_this());
    mediaPickerPresenter = MediaPickerPresenter::create();
    raysCollectionView->setup();
    raysCollectionView->raysSelectionDelegate = self;
    // Touches are already off here, before the opening starts in viewDidAppear, so nobody can move
    // the slider in between.
    root->userInteractionEnabled = false;
    // Both notifications end a held compare, because the release of the button may not arrive when
    // the app leaves the foreground.
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_backgroundToken = center.addObserver(ui::Application::DidEnterBackgroundNotification, nullptr,
                                           [weak](const fnd::Notification&) {
                                               if (auto s = weak.lock()) s->willResignActive();
                                           });
    m_activeToken = center.addObserver(ui::Application::DidBecomeActiveNotification, nullptr,
                                       [weak](const fnd::Notification&) {
                                           if (auto s = weak.lock()) s->willAssignActive();
                                       });
    sliderWithLabel->setValue(0, false, false);
}

void SplitColorVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The opening runs once per photo: coming back from the mask editor or the picker must not
    // move a spread the user has set.
    if (!m_openingPending) return;
    // Cleared before the opening starts, so a second appearance cannot start it again. A new photo
    // restarts it through replacePhoto instead, without this flag.
    m_openingPending = false;
    lockForOpening();
    refreshManager->refresh();
}

// Stacks the controls upwards from the tab bar and gives the canvas what remains below the top
// bar. With a height of 800 and a bottom inset of 34, the tab bar starts at 710, the ray list at
// 614 and the slider at 644. The list and the slider share one area, so only one of them may be
// visible at a time.
void SplitColorVC::viewDidLayoutSubviews() {
    const auto b = view()->bounds();
    const auto insets = safeAreaInsets();
    const double w = b.size.width, icon = EffectEditorKit::TopBar::kIconSide;
    const double barBottom = m_topBar.layout(w, insets.top);
    const double tabH = 56;
    const double tabTop = b.size.height - insets.bottom - tabH;
    bottomTabBar->setFrame({{0, tabTop}, {w, tabH}});
    const double controlsTop = tabTop - 96;
    raysCollectionView->setFrame({{0, controlsTop}, {w, 90}});
    sliderWithLabel->setFrame({{16, controlsTop + 30}, {w - 32, 44}});
    const double toolsTop = controlsTop - icon - 4;
    m_picker->setFrame({{12, toolsTop}, {icon, icon}});
    m_mask->setFrame({{(w - icon) / 2, toolsTop}, {icon, icon}});
    m_compare->setFrame({{w - 12 - icon, toolsTop}, {icon, icon}});
    // On a very low screen the remaining height could be negative, so it is held at 0.
    canvasContainerView->setFrame({{0, barBottom}, {w, std::max(0.0, toolsTop - 8 - barBottom)}});
}

void SplitColorVC::lockForOpening() {
    view()->userInteractionEnabled = false;
    // A timer left from an earlier opening would otherwise end this lock too soon.
    if (m_unlockTimer) m_unlockTimer->invalidate();
    std::weak_ptr<SplitColorVC> weak = std::static_pointer_cast<SplitColorVC>(shared_from_this());
    // This limit does not depend on the canvas or the refresh manager, so touches return even if
    // neither makes progress. The spread itself needs about half a second: 0.3 at 0.6 per second.
    m_unlockTimer = fnd::RunLoop::main().schedule(kTouchLockLimit, [weak] {
        if (auto s = weak.lock()) s->unlockTouches();
    });
}

// May be called repeatedly: the opening's last tick, the manager's stop and the timer can each get
// here, and later calls find no timer and just enable touches again.
void SplitColorVC::unlockTouches() {
    if (m_unlockTimer) m_unlockTimer->invalidate();
    m_unlockTimer.reset();
    view()->userInteractionEnabled = true;
}

CurrentMode SplitColorVC::modeOf(const ui::TabBarItemPtr& item) const {
    if (item == angleTabBarItem) return CurrentMode::angle;
    if (item == colorTabBarItem) return CurrentMode::color;
    if (item == raysTabBarItem) return CurrentMode::rays;
    // Any other item, including null, counts as the spread tab.
    return CurrentMode::spread;
}

void SplitColorVC::tabBarDidSelectItem(ui::TabBar&, const ui::TabBarItemPtr& item) {
    const auto previous = currentMode;
    currentMode = modeOf(item);
    // Tapping the current tab again changes nothing, so the ray cells do not pop in a second time.
    if (currentMode == previous) return;
    // Marks this refresh as a change of tab. refreshControls uses the flag up when it reloads the
    // ray list or fades the slider in, and the slider and ray callbacks clear it.
    animateBottomViews = true;
    refreshControls(currentMode);
}

void SplitColorVC::applySpread(float value) {
    if (!projectModel) return;
    // Written under the spread mode whatever currentMode says, because the opening changes nothing
    // else.
    projectModel->setSliderValue(value, CurrentMode::spread);
    canvasContainerView->refresh();
}

// Brings the bottom controls and the canvas in line with the model for the given mode. Without a
// model it leaves everything as it is.
void SplitColorVC::refreshControls(CurrentMode mode) {
    if (!projectModel) return;
    if (mode == CurrentMode::rays) {
        sliderWithLabel->setHidden(true);
        raysCollectionView->setHidden(false);
        // Reloading makes the cells appear anew and so pop in. It happens only on arriving at the
        // tab: a reload after each choice would replay the effect on every tap.
        if (animateBottomViews) {
            raysCollectionView->reloadData();
            animateBottomViews = false;
        }
        // The rays mode has no slider position, so the count itself is passed as the value, for
        // example 4.0 for four rays.
        projectModel->setSliderValue(float(projectModel->totalSplit), CurrentMode::rays);
        canvasContainerView->refresh();
        return;
    }
    const float v = projectModel->sliderValue(mode);
    raysCollectionView->setHidden(true);
    // The slider is hidden only when coming from the rays tab, so moving between the other three
    // tabs shows no fade.
    if (sliderWithLabel->isHidden()) {
        animateBottomViews = false;
        // Alpha goes to 0 before the slider is unhidden, otherwise it would show at full strength
        // before the fade.
        sliderWithLabel->setAlpha(0);
        sliderWithLabel->setHidden(false);
        std::weak_ptr<ui::View> weakSlider = sliderWithLabel;
        ui::View::animateWithDuration(kSliderFadeDuration, [weakSlider] {
            if (auto s = weakSlider.lock()) s->setAlpha(1);
        });
    }
    sliderWithLabel->setValue(v, mode == CurrentMode::angle, false);
    projectModel->setSliderValue(v, mode);
    canvasContainerView->refresh();
}

void SplitColorVC::sliderWithLabelValueChanged(float value) {
    animateBottomViews = false;
    if (!projectModel) return;
    // The model takes the value first, because refreshControls sets the slider from the model. In
    // the other order the slider would jump back to the old value.
    projectModel->setSliderValue(value, currentMode);
    refreshControls(currentMode);
}

void SplitColorVC::didSelectRays(int count) {
    animateBottomViews = false;
    if (!projectModel) return;
    // Must come before refreshControls, whose rays branch hands totalSplit on to the model and
    // redraws.
    projectModel->totalSplit = count;
    refreshControls(currentMode);
}

// One tick of the opening. Until the canvas can draw, ticks are skipped without advancing the
// spread, so the growth is not lost while the canvas gets ready.
void SplitColorVC::refreshManagerDidFire(double framesPerSecond) {
    auto canvas = canvasContainerView ? canvasContainerView->splitColorMetalCanvasView : nullptr;
    if (!canvas || !canvas->isReadyToDraw) return;
    // The spread applied so far (an animated slider may still be on its way there).
    double v = projectModel ? std::abs(projectModel->radius) : kOpeningSpread;
    // The end is noticed on the tick after the last step. With no model v starts at the target, so
    // the first tick with a ready canvas ends the opening.
    if (v >= kOpeningSpread) {
        refreshManager->stop();
        unlockTouches();
        return;
    }
    // Whole steps of a millionth, so that 30 steps of 0.01 reach 0.3 exactly.
    v = std::round((v + kOpeningSpeed / (framesPerSecond > 0 ? framesPerSecond : 60.0)) * 1e6) / 1e6;
    sliderWithLabel->setValue(float(v), false, true);
    applySpread(float(v));
}

void SplitColorVC::refreshManagerDidStop() {
    // Covers a manager that stops before the spread has reached its target, for instance because
    // the canvas was not ready in time.
    unlockTouches();
}

void SplitColorVC::beforeAction() {
    if (canvasContainerView) canvasContainerView->showOriginal(true);
}

void SplitColorVC::afterAction() {
    if (canvasContainerView) canvasContainerView->showOriginal(false);
}

void SplitColorVC::backPressed() {
    EffectEditorKit::back(*this, [this] { afterAction(); });
}

void SplitColorVC::openMaskEditor() {
    // Ends a held compare first, so the canvas is not left showing the original behind the mask
    // editor.
    afterAction();
    if (!projectModel || !projectModel->originalImageModel || !projectModel->maskImage) return;
    EffectEditorKit::presentMaskEditor(shared_from_this(), projectModel->originalImageModel->image,
                                       projectModel->maskImage,
                                       std::static_pointer_cast<SplitColorVC>(shared_from_this()));
}

void SplitColorVC::didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) {
    if (!projectModel) return;
    // If no image can be made from the texture, the previous mask stays in use.
    if (auto mask = RenderingResources::shared().makeImage(maskTexture, true)) {
        projectModel->updateMask(mask);
        canvasContainerView->refresh();
    }
}

void SplitColorVC::saveImage(TNShareType type) {
    EffectEditorKit::save([this] { afterAction(); }, sharePresenter, type,
                          [this]() -> platform::graphics::ImagePtr {
                              auto canvas = canvasContainerView
                                                ? canvasContainerView->splitColorMetalCanvasView
                                                : nullptr;
                              if (!canvas || !projectModel) return nullptr;
                              // The full-size render of the current values, whatever frame the display link
                              // is at.
                              canvas->render(*projectModel);
                              return canvas->renderedImage();
                          });
}

void SplitColorVC::presentMediaPicker() {
    afterAction();
    if (!mediaPickerPresenter) return;
    // Touches stay off from here until didFinishPickingWithMedia finds no photo, mask making
    // fails, or the new photo's opening ends.
    view()->userInteractionEnabled = false;
    mediaPickerPresenter->delegate = std::static_pointer_cast<SplitColorVC>(shared_from_this());
    mediaPickerPresenter->mediaFilter = PickerMediaType::image;
    mediaPickerPresenter->selectionLimit = 1;
    mediaPickerPresenter->presentPickerOn(shared_from_this());
}

void SplitColorVC::didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) {
    // An empty list, a null first entry and an entry without an image all count as no photo, and
    // the current one stays.
    auto photo = !media.empty() && media.front() ? media.front()->getImage() : nullptr;
    if (!photo) {
        view()->userInteractionEnabled = true;
        return;
    }
    replacePhoto(photo);
}

// Makes a mask for the photo and swaps the model only once both are usable, so a failure leaves
// the old project untouched. It relies on presentMediaPicker having switched touches off.
void SplitColorVC::replacePhoto(const platform::graphics::ImagePtr& photo) {
    m_hud = ui::ProgressHUD::create(view().get(), kProgressText);
    view()->addSubview(m_hud);
    m_hud->showAnimated(true);
    std::weak_ptr<SplitColorVC> weak = std::static_pointer_cast<SplitColorVC>(shared_from_this());
    maskGenerator->generateMaskWith(
        photo, true,
        [weak, photo](MaskGenerator::ImagePtr mask, std::optional<MaskGeneratorError> error) {
            // The views below may only be touched on the main thread, so the result is handled
            // there. The controller is locked inside this block, since it may be closed while the
            // mask is being made.
            fnd::dispatch::main().async([weak, photo, mask, error] {
                auto self = weak.lock();
                if (!self) return;
                if (self->m_hud) self->m_hud->hideAnimated(true);
                self->m_hud.reset();
                if (error) {
                    self->view()->userInteractionEnabled = true;
                    StandardAlerts::showErrorAlertWithError(*self, toError(*error));
                    return;
                }
                auto model = mask ? SplitColorProjectModel::create(photo, mask) : nullptr;
                if (!model) {
                    // Neither a usable mask nor an error: the old photo stays editable.
                    self->view()->userInteractionEnabled = true;
                    // The alert appears only if a mask came back but no model could be built from
                    // it. With neither mask nor error the screen just becomes usable again.
                    if (mask) StandardAlerts::showErrorAlertWithError(*self, std::nullopt);
                    return;
                }
                // Set before resetControls, which reads the new model's ray count.
                self->projectModel = model;
                self->resetControls();
                self->canvasContainerView->projectModel = model;
                // The canvas is told to set itself up again and is laid out at once, so this is
                // done before the opening starts to draw the new photo.
                self->canvasContainerView->isUIInitialized = false;
                self->canvasContainerView->setNeedsLayout();
                self->canvasContainerView->layoutIfNeeded();
                self->lockForOpening();
                self->refreshManager->refresh();
            });
        },
        true);
}

void SplitColorVC::resetControls() {
    // Kept so that updateSelection can take the border off the old row.
    const auto previous = raysCollectionView->selectedIndex;
    // Rows count from 0 and rays from 1: three rays select row 2, and without a model the default
    // of two selects row 1.
    raysCollectionView->selectedIndex = ui::IndexPath(0, (projectModel ? projectModel->totalSplit : 2) - 1);
    raysCollectionView->updateSelection(previous);
    // Set before the tab is selected, so that if the bar reports the change, tabBarDidSelectItem
    // sees no new mode and returns.
    currentMode = CurrentMode::spread;
    bottomTabBar->setSelectedItem(spreadTabBarItem);
    raysCollectionView->setHidden(true);
    sliderWithLabel->setHidden(false);
    // The slider may have been caught in the middle of its fade, so full alpha is restored.
    sliderWithLabel->setAlpha(1);
    sliderWithLabel->setValue(0, false, false);
}

} // namespace tintora
