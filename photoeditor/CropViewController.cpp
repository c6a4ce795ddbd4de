/*
 * Runs the crop screen from loading its views to handing an image on. viewDidLoad creates the
 * container, the editing view and the top bar; viewWillAppear fits them to the safe area and has
 * the editing view build its tool. That needs the photo, so setMedia should come before the screen
 * appears. Done goes through the interstitial check before the crop is taken, Skip goes straight
 * on with the picked photo, and both end in presentNextControllerWithImage.
 */
#include "photoeditor/CropViewController.h"

#include "device/NotchDetector.h"
#include "engagement/InterstitialManager.h"
#include "engagement/RemoteConfigManager.h"
#include "platform/foundation/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/NavigationController.h"
#include "routing/RoutingInfo.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::ImagePtr;
using platform::graphics::Rect;

std::shared_ptr<ui::Button> CropViewController::makeButton(const std::string& title,
                                                           const std::string& action,
                                                           void (CropViewController::*handler)()) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->accessibilityIdentifier = action;
    // The handler holds the screen weakly, since the screen owns the button and a strong pointer
    // would form a cycle. The top bar must exist before this method is called, because the button
    // is added to it.
    std::weak_ptr<ui::ViewController> weakSelf = shared_from_this();
    b->addTarget(
        [weakSelf, handler](ui::Control&) {
            if (auto self = std::dynamic_pointer_cast<CropViewController>(weakSelf.lock()))
                ((*self).*handler)();
        },
        ui::ControlEventTouchUpInside);
    topBar->addSubview(b);
    return b;
}

void CropViewController::viewDidLoad() {
    setTitle("Crop Screen");
    auto root = view();
    root->setClipsToBounds(true);
    root->setBackgroundColor(Color::fromBytes(30, 31, 31));
    const Rect b = root->bounds();

    // The lower bound of 1 keeps the container's height positive even when the view is no taller
    // than the top bar.
    viewImgEditorContainer =
        ui::View::create(Rect{0, kTopBarHeight, b.width(), std::max(1.0, b.height() - kTopBarHeight)});
    viewImgEditorContainer->accessibilityIdentifier = "viewImgEditorContainer";
    viewImgEditorContainer->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->addSubview(viewImgEditorContainer);
    imgEditingView = DZImageResizer::create(viewImgEditorContainer->bounds());
    imgEditingView->accessibilityIdentifier = "imgEditingView";
    viewImgEditorContainer->addSubview(imgEditingView);

    topBar = VRNTopBar::create(Rect{0, 0, b.width(), kTopBarHeight});
    topBar->accessibilityIdentifier = "topBar";
    topBar->setBackgroundColor(Color::fromBytes(30, 31, 31));
    topBar->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(topBar);
    m_backButton = makeButton("Back", "btnBackPressed", &CropViewController::btnBackPressed);
    m_doneButton = makeButton("Done", "btnDonePressed", &CropViewController::btnDonePressed);
    // Comes last because it positions both buttons and so needs them created.
    layoutTopBar();
}

void CropViewController::layoutTopBar() {
    const Rect bar = topBar->bounds();
    // Measures from the bar's bottom, so the buttons stay 4 points above it when the bar grows: y
    // is 4 in a 44-point bar and 48 in an 88-point one.
    const double h = 36, y = bar.height() - h - 4;
    m_backButton->setFrame(Rect{12, y, 64, h});
    m_doneButton->setFrame(Rect{bar.width() - 76, y, 64, h});
}

void CropViewController::applyResizedSafeArea() {
    if (!NotchDetector::hasNotch()) return;
    // The bar resizes first, as the buttons and the container are placed from its new height. In a
    // view 800 high with an 88-point bar, the container gets 800 - (88 + 34) = 678 points.
    topBar->applyResizedSafeArea();
    layoutTopBar();
    const double top = topBar->frame().height();
    const Rect c = viewImgEditorContainer->frame();
    viewImgEditorContainer->setFrame(
        Rect{0, top, c.width(), std::max(1.0, view()->bounds().height() - (top + kNotchBottomInset))});
}

void CropViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    applyResizedSafeArea();
    // The editing view takes the container's size only after the safe area has changed it, and
    // before the tool is built or laid out to fit. Without a photo no tool is built, and Done then
    // stops at its own check.
    imgEditingView->setFrame(viewImgEditorContainer->bounds());
    if (!imgEditingView->isToolBuilt()) {
        if (m_media)
            imgEditingView->createCropingToolInto(view(), m_media);
        else
            platform::foundation::log::warning("CropViewController: no photo to crop");
    } else {
        imgEditingView->relayoutCropingTool();
    }
    // The editing view belongs to this screen, so its callback holds the screen weakly to avoid a
    // cycle.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    imgEditingView->skipCallback = [weak] {
        if (auto self = std::dynamic_pointer_cast<CropViewController>(weak.lock())) self->btnSkipPressed();
    };
    imgEditingView->ratioCallback = [](const std::string&) {};
    imgEditingView->resetCallback = [] {};
    if (imgEditingView->viewPhotoTweak)
        view()->setBackgroundColor(imgEditingView->viewPhotoTweak->backgroundColor());
}

void CropViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!imgEditingView->isToolBuilt()) return;
    // In the window now: the masks and surround can reach the screen's edges.
    imgEditingView->relayoutCropingTool();
    imgEditingView->parentViewDidAppear(animated);
}

CropViewController::~CropViewController() {
    // What the next step made ahead for this photo is let go with the screen (after a Skip or
    // a Done the step has taken it already).
    if (auto next = m_router.lock()) next->photoAhead(nullptr);
}

void CropViewController::btnBackPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

// Needs no built tool and asks for no interstitial; a missing photo leaves the user on this
// screen.
void CropViewController::btnSkipPressed() {
    if (!m_media) {
        platform::foundation::log::warning("CropViewController: Skip without a photo");
        return;
    }
    presentNextControllerWithImage(m_media);
}

void CropViewController::btnDonePressed() {
    if (!m_media || !imgEditingView->isToolBuilt()) {
        platform::foundation::log::warning("CropViewController: Done without a photo");
        return;
    }
    // One Done at a time: a second tap while the interstitial is deciding starts nothing.
    if (m_waitingForInterstitial) return;
    showTransitionInterstitialNewProjectStarted();
}

std::string CropViewController::newProjectInterstitialUnit() {
    const auto& units = InterstitialManager::sharedInstance().arrIntersitialIDs;
    // The slot is an index, so slot 3 needs at least four units in the list; with fewer, the unit
    // comes from the build settings.
    if (kNewProjectInterstitialSlot < units.size()) return units[kNewProjectInterstitialSlot];
    const auto configured = platform::services::BuildSettings::shared().value(
        platform::services::BuildSettings::kInterstitialAdUnitIDs);
    return configured["NewProjectStarted"].toString();
}

void CropViewController::showTransitionInterstitialNewProjectStarted() {
    // When the placement is off, the crop is taken at once and the waiting flag is never set.
    if (!RemoteConfigManager::sharedInstance().shouldShowFullScreenAdForPlacement(kNewProjectPlacement)) {
        cropDoneAction();
        return;
    }
    // Set before the ad is requested: if the callback ran during the call, setting the flag
    // afterwards would leave it on and block every later Done.
    m_waitingForInterstitial = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    InterstitialManager::sharedInstance().showPreloadedInterstitialForAdUnitID(
        newProjectInterstitialUnit(), [weak](bool) {
            // The crop is taken now, when the ad is done with.
            auto self = std::dynamic_pointer_cast<CropViewController>(weak.lock());
            // The callback ignores its argument, so the crop goes ahead whatever is reported,
            // unless the screen is gone. The flag is cleared before the crop, which lets the user
            // tap Done again if no image results.
            if (!self) return;
            self->m_waitingForInterstitial = false;
            self->cropDoneAction();
        });
}

// A null crop is logged and nothing is handed on, so the screen stays open.
void CropViewController::cropDoneAction() {
    auto image = imgEditingView->getCropImage();
    if (!image) {
        platform::foundation::log::warning("CropViewController: the crop gave no image");
        return;
    }
    presentNextControllerWithImage(image);
}

void CropViewController::presentNextControllerWithImage(const ImagePtr& image) {
    // The router is held weakly and may be gone by now. The local pointer keeps it alive through
    // the call; without a router the screen stays where it is.
    auto next = m_router.lock();
    if (!next) {
        platform::foundation::log::warning("CropViewController: no router to hand the photo to");
        return;
    }
    // No "replaceNumber": the editor replaces this screen.
    next->routingViewController(shared_from_this(), RoutingInfo::withMedia(image));
}

} // namespace tintora
