/*
 * Builds and drives a sheet laid over the current screen that saves a project, then offers
 * sharing, more apps and the way home. When presentation is enabled, its appearance pops the card
 * in, and the end of that animation starts a save through the shared TintoraShareManager. A
 * reported result, after a delay, swaps the spinner for a mark, may slide in the app list and
 * unlocks sharing on success. Timers and button handlers hold the controller weakly, so it must be
 * owned by a shared_ptr, and they do nothing once it is gone.
 */
#include "projects/VRNPromotionalVC.h"

#include "projects/TintoraShareManager.h"
#include "projects/VRNPromotionSaveRouter.h"

#include "engagement/RemoteConfigManager.h"
#include "engagement/VRNSelProjMoreApps.h"
#include "ui/ImageEffects.h"
#include "ui/NotchDetector.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/VisualEffectView.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace dispatch = platform::foundation::dispatch;
namespace log = platform::foundation::log;
using platform::graphics::AffineTransform;
using platform::graphics::Color;
using platform::graphics::Rect;
using platform::graphics::Size;
using namespace platform::ui;

namespace {
// The full-screen ad placement for leaving the post-save sheet.
constexpr long kLeaveSheetAdPlacement = 1;
constexpr double kRowHeight = 50;

std::shared_ptr<Button> makePromotionButton(const std::string& identifier, const std::string& title) {
    auto b = Button::create(ButtonType::Custom);
    b->setTitle(title);
    b->setTitleColor(Color::fromBytes(0x22, 0x22, 0x22));
    b->accessibilityIdentifier = identifier;
    return b;
}

// Each button sits in its own area view: the area dims on press and is what stops taking
// touches.
ViewPtr makeArea(const std::string& identifier, const Rect& frame) {
    auto area = View::create(frame);
    area->accessibilityIdentifier = identifier;
    return area;
}

// The mark (or spinner) and the status text centred together on the card's status row.
void centreStatusRow(View& mark, View& spinner, Label& text, double cardWidth) {
    constexpr double kMarkSide = 30, kMarkGap = 10;
    // The text width is rounded up so a fractional size is not cut off, then capped to leave 20
    // points at either side of the row. On a 320-point card the cap is 320 - 40 - 30 - 10 = 240.
    const double textW = std::min(cardWidth - 40 - kMarkSide - kMarkGap,
                                  std::ceil(text.sizeThatFits(Size{cardWidth, 30}).width));
    // With a 100-point text on a 320-point card, x is (320 - 40 - 100) / 2 = 90 and the text
    // starts at 130, leaving 90 free on the right too. Text at the cap gives x = 20, the smallest
    // value allowed.
    const double x = std::max(20.0, (cardWidth - kMarkSide - kMarkGap - textW) / 2);
    mark.setFrame(Rect{x, 20, kMarkSide, kMarkSide});
    spinner.setFrame(Rect{x, 20, kMarkSide, kMarkSide});
    // On a card narrower than 80 points the capped width goes negative, so it is raised to zero
    // here.
    text.setFrame(Rect{x + kMarkSide + kMarkGap, 20, std::max(0.0, textW), 30});
}

platform::graphics::ImagePtr appImage(const char* name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}

// A share target as its icon (the detail screen's share icons, drawn here in the card's text
// colour); the target's name stays the button's accessibility label.
std::shared_ptr<Button> makeShareIconButton(const std::string& identifier, const std::string& title,
                                            const char* imageName) {
    auto b = Button::create(ButtonType::Custom);
    b->setImage(appImage(imageName));
    b->imageView()->setTemplateRendering(true);
    b->tintColor = Color::fromBytes(0x22, 0x22, 0x22);
    b->accessibilityIdentifier = identifier;
    b->accessibilityLabel = title;
    return b;
}
} // namespace

VRNPromotionalVC::VRNPromotionalVC(std::string nibName) : m_nibName(std::move(nibName)) {
    modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
}

VRNPromotionalVC::~VRNPromotionalVC() {
    // The delayed callbacks hold only weak pointers, so a sheet destroyed during its pop-in has to
    // give touches back to the application here.
    endInteractionBlock();
}

std::shared_ptr<VRNPromotionalVC> VRNPromotionalVC::create(const std::string& nibName) {
    return make<VRNPromotionalVC>(nibName);
}

// Gives a button its press feedback and its tap action. The button belongs to this controller's
// view, so a strong pointer in the handlers would form a cycle and keep both alive. Needs a
// controller already owned by a shared_ptr, since weak_from_this is empty otherwise.
void VRNPromotionalVC::wireButton(const std::shared_ptr<Button>& button,
                                  std::function<void(VRNPromotionalVC&)> action) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<VRNPromotionalVC>(weak.lock()); };
    button->addTarget(
        [self](Control& c) {
            if (auto s = self()) s->btnTouchDown(c);
        },
        ControlEventTouchDown);
    // Cancel is handled like a release outside; without it, a touch taken over by something else
    // would leave the area dimmed.
    button->addTarget(
        [self](Control& c) {
            if (auto s = self()) s->btnTouchUpOutSide(c);
        },
        ControlEventTouchUpOutside | ControlEventTouchCancel);
    button->addTarget(
        [self, action](Control& c) {
            // The local shared pointer keeps the controller alive until the action returns, even
            // if the action gives up the last other reference, as leaving the sheet might.
            auto s = self();
            if (!s) return;
            // The press feedback ends with the tap.
            s->btnTouchUpOutSide(c);
            action(*s);
        },
        ControlEventTouchUpInside);
}

// Builds the whole view tree in code; the nib name only selects the card width. Subviews are added
// from back to front: blur, scroll view, background button, card. The handlers are wired last,
// once the buttons exist.
void VRNPromotionalVC::loadView() {
    bool pad = m_nibName == VRNPromotionSaveRouter::kNibNamePad;
    auto screen = screenSize();
    auto root = View::create(Rect({0, 0}, screen));
    root->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->accessibilityIdentifier = "VRNPromotionalVC";

    viewBlurBackground = VisualEffectView::create(BlurEffectStyle::Dark, root->bounds());
    viewBlurBackground->accessibilityIdentifier = "viewBlurBackground";
    viewBlurBackground->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->addSubview(viewBlurBackground);

    scViewContents = ScrollView::create(root->bounds());
    scViewContents->accessibilityIdentifier = "scViewContents";
    scViewContents->autoresizingMask = FlexibleWidth | FlexibleHeight;
    root->addSubview(scViewContents);

    btnBackgoround = Button::create(ButtonType::Custom, root->bounds());
    btnBackgoround->accessibilityIdentifier = "btnBackgoround";
    scViewContents->addSubview(btnBackgoround);

    // Outside the pad layout the card keeps 20 points free on each side: a 375-point screen gives
    // 320, a 320-point screen gives 280.
    double cardW = pad ? 420 : std::min(320.0, screen.width - 40);
    // Comes to 280 points. The three button rows start at 70, 130 and 190, so the last ends at 240
    // and 40 points stay free below it. Adding a row means raising this height as well.
    double cardH = 4 * kRowHeight + 80;
    // Centred on the screen: a 320 by 280 card on a 375 by 812 screen sits at x 27.5, y 266.
    viewAction = View::create(Rect{(screen.width - cardW) / 2, (screen.height - cardH) / 2, cardW, cardH});
    viewAction->accessibilityIdentifier = "viewAction";
    scViewContents->addSubview(viewAction);

    // Status row: spinner or result mark, then the text.
    saveProgressActivity = ActivityIndicatorView::create(ActivityIndicatorStyle::Medium);
    saveProgressActivity->accessibilityIdentifier = "saveProgressActivity";
    saveProgressActivity->setFrame(Rect{20, 20, 30, 30});
    saveProgressActivity->setHidesWhenStopped(true);
    viewAction->addSubview(saveProgressActivity);
    imgSaveSuccess = ImageView::create();
    imgSaveSuccess->accessibilityIdentifier = "imgSaveSuccess";
    imgSaveSuccess->setFrame(Rect{20, 20, 30, 30});
    imgSaveSuccess->setHidden(true);
    viewAction->addSubview(imgSaveSuccess);
    lblSaveStatus = Label::create("", Rect{60, 20, cardW - 80, 30});
    lblSaveStatus->accessibilityIdentifier = "lblSaveStatus";
    viewAction->addSubview(lblSaveStatus);

    double y = 70;
    auto saveArea = makeArea("viewSaveArea", Rect{0, y, cardW, kRowHeight});
    btnSPSave = makePromotionButton("btnSPSave", "Save");
    btnSPSave->setFrame(saveArea->bounds());
    saveArea->addSubview(btnSPSave);
    viewAction->addSubview(saveArea);
    y += kRowHeight + 10;

    auto shareArea = makeArea("viewShareOptions", Rect{0, y, cardW, kRowHeight});
    double third = cardW / 3;
    btnInstagram = makeShareIconButton("btnInstagram", "Instagram", "sp_instagram");
    btnFb = makeShareIconButton("btnFb", "Share", "sp_share");
    btnTwitter = makeShareIconButton("btnTwitter", "Twitter", "sp_twitter");
    int i = 0;
    for (auto& b : {btnInstagram, btnFb, btnTwitter}) {
        // Three equal columns; on a 420-point card they start at 0, 140 and 280.
        b->setFrame(Rect{third * i++, 0, third, kRowHeight});
        shareArea->addSubview(b);
    }
    viewAction->addSubview(shareArea);
    y += kRowHeight + 10;

    auto homeArea = makeArea("viewHomeArea", Rect{0, y, cardW, kRowHeight});
    btnHome = makePromotionButton("btnHome", "Home");
    btnHome->setFrame(homeArea->bounds());
    homeArea->addSubview(btnHome);
    viewAction->addSubview(homeArea);

    // Lines up with the card, 20 points below it, and starts with no height;
    // adjustViewsForPromoApps sets the height once the list has been measured.
    viewMoreAppsContainer =
        View::create(Rect{viewAction->frame().origin.x, viewAction->frame().maxY() + 20, cardW, 0});
    viewMoreAppsContainer->accessibilityIdentifier = "viewMoreAppsContainer";
    scViewContents->addSubview(viewMoreAppsContainer);

    wireButton(btnSPSave, [](VRNPromotionalVC& s) { s.btnSavePressed(); });
    wireButton(btnHome, [](VRNPromotionalVC& s) { s.btnHomePressed(); });
    for (auto& b : {btnInstagram, btnFb, btnTwitter}) {
        // The handler is stored on this very button, so a strong capture would make the button
        // keep itself alive.
        std::weak_ptr<Button> weakButton = b;
        wireButton(b, [weakButton](VRNPromotionalVC& s) {
            if (auto button = weakButton.lock()) s.btnSharePressed(button);
        });
    }
    setView(root);
}

void VRNPromotionalVC::viewDidLoad() {
    // The manager is shared, so the sheet registers itself before any save or share can start from
    // it. Loading comes before appearing, and the automatic save only follows the pop-in.
    auto& manager = TintoraShareManager::sharedInstance();
    manager.setTnShareDelegate(std::dynamic_pointer_cast<TintoraShareManagerDelegate>(shared_from_this()));
    manager.setParentViewController(shared_from_this());
}

void VRNPromotionalVC::viewWillAppear(bool animated) {
    (void)animated;
    // Both steps are guarded by flags that are flipped before the work is done. Coming back from
    // another screen therefore neither restyles the card nor plays the pop-in and saves again,
    // unless boolEnableViewPresenting has been set anew.
    if (!boolViewAdjusted) {
        boolViewAdjusted = true;
        adjustViews();
    }
    if (boolEnableViewPresenting) {
        boolEnableViewPresenting = false;
        presentSelectedProject(true);
    }
}

void VRNPromotionalVC::adjustViews() {
    viewAction->setCornerRadius(kCardCornerRadius);
    viewAction->setClipsToBounds(true);
    viewAction->setBackgroundColor(Color::white());
    // Hidden is also the state presentPromotionalMoreApps tests to tell that the list has not been
    // shown yet.
    viewMoreAppsContainer->setHidden(true);
    if (boolShouldLoadPromoApps) adjustViewsForPromoApps();
}

// Can be run repeatedly: the list is created once, while each call reloads it, measures it again
// and resizes everything that depends on its height.
void VRNPromotionalVC::adjustViewsForPromoApps() {
    auto container = viewMoreAppsContainer->frame();
    if (!moreApps) {
        // The height of 400 is provisional; the measured content height replaces it below.
        moreApps = VRNMoreAppsBaseCV::createList<VRNSelProjMoreApps>(Rect{0, 0, container.size.width, 400});
        moreApps->accessibilityIdentifier = "moreApps";
        moreApps->setBackgroundColor(Color::white());
        viewMoreAppsContainer->addSubview(moreApps);
    }
    // The container takes the list's whole height; the sheet scrolls, the list does not.
    moreApps->reloadData();
    moreApps->layoutIfNeeded();
    const double listHeight = moreApps->contentSize().height;
    moreApps->setFrame(Rect{0, 0, container.size.width, listHeight});
    moreApps->scrollEnabled = false;
    container.size.height = listHeight;
    viewMoreAppsContainer->setFrame(container);
    log::info(
        log::format("More Apps %d => %f", static_cast<int>(moreApps->arrAllCellItemInfo.size()), listHeight));
    double bottom = NotchDetector::hasNotch() ? 84 : 50;
    // With the container at y 566 and a 300-point list, a notched screen gives 566 + 300 + 84 =
    // 950 and others 916. The background button reaches 100 points further, to 1050 or 1016.
    double contentHeight = container.origin.y + container.size.height + bottom;
    scViewContents->setContentSize({scViewContents->bounds().size.width, contentHeight});
    btnBackgoround->setFrame(Rect{0, 0, scViewContents->bounds().size.width, contentHeight + 100});
    viewMoreAppsContainer->setCornerRadius(kCardCornerRadius);
    viewMoreAppsContainer->setClipsToBounds(true);
}

// Slides the app list in at most once while it stays visible. It does nothing if no list was
// created or if the list declines to be shown.
void VRNPromotionalVC::presentPromotionalMoreApps() {
    if (!viewMoreAppsContainer->isHidden() || !moreApps || !moreApps->shouldShowMoreApps()) return;
    // The list may have received its apps since the sheet was laid out.
    adjustViewsForPromoApps();
    const Rect target = viewMoreAppsContainer->frame();
    Rect start = target;
    // Starts at the lower edge of the visible part: with a target of 566, a scroll view 812 high
    // and no scrolling, the list rises from 812. A target already below that edge is its own
    // start, so nothing moves.
    start.origin.y =
        std::max(target.origin.y, scViewContents->bounds().size.height + scViewContents->contentOffset().y);
    // Moved while still hidden, so the list does not flash at its final place before the slide.
    viewMoreAppsContainer->setFrame(start);
    viewMoreAppsContainer->setHidden(false);
    auto container = viewMoreAppsContainer;
    View::animateWithDuration(kPromoAppsSlideDuration, kPromoAppsSlideDelay, 1.0, 0,
                              AnimationOptionCurveEaseOut,
                              [container, target] { container->setFrame(target); });
}

// Plays the pop-in and then starts the automatic save. The completion runs only after that; it is
// not called when open is false or when the sheet is gone before the animation ends.
void VRNPromotionalVC::presentSelectedProject(bool open, std::function<void()> completion) {
    if (!open) return;
    // The success argument has no effect while progress is active.
    activeSavingProgressViews(true, false);
    activeShareOptions(false);
    auto root = view();
    root->setAlpha(0);
    viewAction->setTransform(AffineTransform::scale(0, 0));
    // This blocks touches for the whole application, not just the sheet, so it must be matched by
    // one end call; m_blockingInteraction records that the call is still owed.
    Application::shared().beginIgnoringInteractionEvents();
    m_blockingInteraction = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Should the animation's end never come, touches come back anyway.
    dispatch::main().after(kInteractionBlockLimit, [weak] {
        if (auto self = std::static_pointer_cast<VRNPromotionalVC>(weak.lock())) self->endInteractionBlock();
    });
    View::animateWithDuration(
        kPopInDuration, 0, 1.0, 0, AnimationOptionCurveEaseOut,
        [root, card = viewAction] {
            root->setAlpha(1);
            card->setTransform(AffineTransform::identity());
        },
        [weak, completion](bool) {
            // The finished flag is ignored, so an animation cut short still starts the save. The
            // time limit above only restores touches; it does not start one.
            auto self = std::static_pointer_cast<VRNPromotionalVC>(weak.lock());
            if (!self) return;
            self->endInteractionBlock();
            self->startAutoSave();
            if (completion) completion();
        });
}

// Called from the animation's end, the time limit and the destructor. The flag lets whichever
// comes first end the block and turns the others into no-ops, keeping begin and end calls paired.
void VRNPromotionalVC::endInteractionBlock() {
    if (!m_blockingInteraction) return;
    m_blockingInteraction = false;
    Application::shared().endIgnoringInteractionEvents();
}

void VRNPromotionalVC::startAutoSave() {
    TintoraShareManager::sharedInstance().actionSaveProjectFor(TNShareType::SaveOnly);
}

void VRNPromotionalVC::btnSavePressed() {
    TintoraShareManager::sharedInstance().requestToSaveImageFor(TNShareType::SaveOnly);
}

// Gives the middle share button's frame in root view coordinates, or an empty rectangle if the
// view is not loaded, without forcing it to load. For a 420-point card at (174, 372), unscrolled,
// the button at x 140 in the row at y 130 gives (314, 502), 140 by 50.
Rect VRNPromotionalVC::shareButtonFrameInView() const {
    auto root = viewIfLoaded();
    if (!root || !btnFb || !btnFb->superview()) return {};
    return btnFb->superview()->convertRectTo(btnFb->frame(), root.get());
}

void VRNPromotionalVC::btnSharePressed(const std::shared_ptr<Button>& sender) {
    // Set before the manager is called, so that a save result arriving for this share schedules
    // the follow-up in activeSavingProgressViews.
    boolEnableCheckShareOption = true;
    auto& manager = TintoraShareManager::sharedInstance();
    if (sender == btnInstagram)
        manager.shareToInstagram();
    else if (sender == btnFb)
        manager.shareToSocialMedia(shareButtonFrameInView());
    else if (sender == btnTwitter)
        manager.shareToTwitter();
}

void VRNPromotionalVC::checkShareOption() {
    // Cleared first, so later save results schedule no follow-up until a share button is tapped
    // again.
    boolEnableCheckShareOption = false;
    TintoraShareManager::sharedInstance().checkShareOption(shareButtonFrameInView());
}

void VRNPromotionalVC::btnHomePressed() {
    // The full-screen ad step for leaving the sheet; interstitials are not presented by this
    // build, so the step ends at once, shown or not.
    if (RemoteConfigManager::sharedInstance().shouldShowFullScreenAdForPlacement(kLeaveSheetAdPlacement))
        log::debug("Post-save sheet: no interstitial to present");
    homePressedAction();
}

void VRNPromotionalVC::homePressedAction() {
    auto router = std::make_shared<VRNPromotionSaveRouter>();
    router->setIsBack(true);
    router->setVcParent(vcParent);
    router->routingViewController(shared_from_this(), nullptr);
}

void VRNPromotionalVC::btnTouchDown(View& sender) {
    // The area is dimmed, not the button. The three share icons have one area in common, so
    // pressing one dims the whole row.
    if (auto* area = sender.superview()) area->setAlpha(0.5);
}

void VRNPromotionalVC::btnTouchUpOutSide(View& sender) {
    if (auto* area = sender.superview()) area->setAlpha(1.0);
}

// Switching the area rather than the buttons blocks all three share targets at once; its dimmed
// look matches the pressed state.
void VRNPromotionalVC::activeShareOptions(bool active) {
    if (!btnFb || !btnFb->superview()) return;
    auto* area = btnFb->superview();
    area->setAlpha(active ? 1.0 : 0.5);
    area->userInteractionEnabled = active;
}

// Shows either the running save or its result, and does nothing before the view is loaded.
void VRNPromotionalVC::activeSavingProgressViews(bool active, bool success) {
    if (!isViewLoaded()) return;
    if (active) {
        saveProgressActivity->setHidden(false);
        saveProgressActivity->startAnimating();
        lblSaveStatus->setText(kSavingText);
        imgSaveSuccess->setHidden(true);
        // Must follow the text change, because the row is centred on the label's measured width.
        // The mark and spinner get the same frame, which is why only one of them is visible at a
        // time.
        centreStatusRow(*imgSaveSuccess, *saveProgressActivity, *lblSaveStatus, viewAction->bounds().width());
        return;
    }
    saveProgressActivity->stopAnimating();
    // The success look is set first and overwritten below if the save failed.
    lblSaveStatus->setText(kSavedText);
    imgSaveSuccess->setImage(appImage(kDoneImage));
    imgSaveSuccess->accessibilityLabel = kDoneImage;
    if (btnSPSave->superview()) btnSPSave->superview()->userInteractionEnabled = false;
    if (!success) {
        lblSaveStatus->setText(kFailedText);
        imgSaveSuccess->setImage(appImage(kFailedImage));
        imgSaveSuccess->accessibilityLabel = kFailedImage;
    }
    imgSaveSuccess->setHidden(false);
    centreStatusRow(*imgSaveSuccess, *saveProgressActivity, *lblSaveStatus, viewAction->bounds().width());
    // Only a result that follows a share tap leads here, whether the save worked or not. The flag
    // stays set until checkShareOption runs.
    if (boolEnableCheckShareOption) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        dispatch::main().after(kShareFollowUpDelay, [weak] {
            if (auto self = std::static_pointer_cast<VRNPromotionalVC>(weak.lock())) self->checkShareOption();
        });
    }
}

// Takes the outcome of a save and shows it on the main queue after kResultDelay; if the sheet has
// gone by then, the outcome is dropped.
void VRNPromotionalVC::doPostSavingTasksAsSuccessfull(bool success) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main().after(kResultDelay, [weak, success] {
        auto self = std::static_pointer_cast<VRNPromotionalVC>(weak.lock());
        if (!self) return;
        self->activeSavingProgressViews(false, success);
        // The app list is offered after a failed save too, whereas sharing below opens only on
        // success and otherwise stays dimmed and blocked.
        if (self->boolShouldLoadPromoApps) self->presentPromotionalMoreApps();
        self->activeShareOptions(success);
    });
}

} // namespace tintora
