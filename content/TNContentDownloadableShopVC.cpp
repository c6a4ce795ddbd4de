/*
 * Runs the catalogue screen: it builds the list and its overlays, reads the catalogue, starts pack
 * downloads and closes the screen. After creation, initialSetting must be called: it loads the
 * view if needed, connects the list's delegate and the notifications, and starts the first read.
 * Each read ends in fetchShopData's callback, which builds a trimmed catalogue in shop and hands
 * it to the list. Download progress is announced to the rows by notifications, and failure ends
 * with the same completed notification as success. Callbacks that need the controller hold it
 * weakly, since they can run after it is gone.
 */
#include "content/TNContentDownloadableShopVC.h"

#include "content/ContentPackInstalled.h"
#include "content/Promotion.h"
#include "content/SPFilter.h"
#include "content/SPFontPack.h"
#include "content/SPLayout.h"
#include "content/ShopInfoCenter.h"
#include "engagement/InterstitialManager.h"

#include "device/DeviceDetector.h"
#include "device/Folder.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/net/Reachability.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Storyboard.h"
#include "ui/CustomTopAlertView.h"
#include "vrnkit/VRNInternetConnection.h"

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

namespace {

// Posted by the start-up sequence once the catalogue has been read.
constexpr const char* kShopFetchCompletedNotification = "fetchCompleted";
// Shared by all instances and never reset, so the jump to the top in fetchItemFromServer happens
// once per run of the app, not once per screen.
bool g_shopScrolledToTopOnce = false;

} // namespace

// The scene must be registered before the storyboard is asked for it; instantiate does so on every
// call.
void TNContentDownloadableShopVC::registerScenes() {
    ui::Storyboard::registerScene(kStoryboardName, kSceneIdentifier,
                                  [] { return ui::make<TNContentDownloadableShopVC>(); });
}

std::shared_ptr<TNContentDownloadableShopVC> TNContentDownloadableShopVC::instantiate() {
    registerScenes();
    auto board = ui::Storyboard::storyboardWithName(kStoryboardName);
    // Gives null when the storyboard is not found or the scene is of another type, so callers must
    // check the result.
    return board ? std::dynamic_pointer_cast<TNContentDownloadableShopVC>(
                       board->instantiateViewControllerWithIdentifier(kSceneIdentifier))
                 : nullptr;
}

TNContentDownloadableShopVC::~TNContentDownloadableShopVC() = default;

void TNContentDownloadableShopVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setFrame(ui::Rect(ui::Point{0, 0}, ui::DeviceProfile::current().screenSize));
    root->setBackgroundColor(ui::Color(0.06, 0.06, 0.07, 1));
    const ui::Rect b = root->bounds();
    storeCollectionView = StoreCollectionView::create(b);
    storeCollectionView->accessibilityIdentifier = "storeCollectionView";
    storeCollectionView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    // The top inset of 64 equals the top bar's height, so the first row starts just below the bar
    // while later rows scroll under it.
    storeCollectionView->setContentInset(ui::EdgeInsets{64, 0, 20, 0});
    root->addSubview(storeCollectionView);

    viewTopBar = ui::View::create(ui::Rect(0, 0, b.width(), 64));
    // Opaque, so the list scrolling under it does not read through its title.
    viewTopBar->setBackgroundColor(ui::Color(0.06, 0.06, 0.07, 1));
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    lblTitle = ui::Label::create("Shop");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(18));
    lblTitle->setTextColor(ui::Color::white());
    lblTitle->setTextAlignment(ui::TextAlignment::Center);
    lblTitle->setFrame(ui::Rect(60, 20, b.width() - 120, 36));
    viewTopBar->addSubview(lblTitle);
    root->addSubview(viewTopBar);

    // The close button stays reachable while the top bar is faded out.
    btnCross = ui::Button::create(ui::ButtonType::Custom);
    btnCross->setTitle("Close");
    btnCross->setTitleColor(ui::Color::white());
    btnCross->setFont(platform::graphics::Font::systemFont(15, platform::graphics::FontWeight::Semibold));
    btnCross->setFrame(ui::Rect(b.width() - 76, 20, 68, 36));
    btnCross->accessibilityIdentifier = "btnCrossPressed";
    // The button belongs to this controller's view, so a strong capture in its handler would keep
    // the controller alive for good.
    std::weak_ptr<TNContentDownloadableShopVC> weak =
        std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
    btnCross->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnCrossPressed(true);
        },
        ui::ControlEventTouchUpInside);
    root->addSubview(btnCross);

    internetCheckerView = ShopInternetCheckerView::create(b);
    internetCheckerView->accessibilityIdentifier = "internetCheckerView";
    internetCheckerView->setHidden(true);
    // Placed under the close button but over the list and top bar, so the user can still leave
    // while the overlay covers the rest.
    root->insertSubviewBelow(internetCheckerView, btnCross);
}

void TNContentDownloadableShopVC::initialSetting() {
    // Asking for the view runs viewDidLoad, which creates the list, bar and overlay used below;
    // without it they would still be null.
    if (!isViewLoaded()) view();
    auto self = std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
    storeCollectionView->storeCollectionViewDelegate =
        std::static_pointer_cast<StoreCollectionViewDelegate>(self);
    std::weak_ptr<TNContentDownloadableShopVC> weak = self;
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_downloadDone = center.addObserver(vrnContentDownloadCompletionNotification, nullptr,
                                        [weak](const fnd::Notification& n) {
                                            // The user info is copied because the notification
                                            // itself may be gone by the time the main queue runs
                                            // the block.
                                            auto info = n.userInfo;
                                            fnd::dispatch::main().async([weak, info] {
                                                if (auto s = weak.lock()) s->downloadDone(info);
                                            });
                                        });
    m_reachability = center.addObserver(
        platform::net::kNetworkReachabilityChangedNotification, nullptr, [weak](const fnd::Notification&) {
            // The state is tested on the main queue when the block runs, not when the change was
            // posted, so a connection that has dropped again by then starts nothing.
            fnd::dispatch::main().async([weak] {
                auto s = weak.lock();
                if (s && vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected())
                    s->fetchItemFromServer();
            });
        });
    m_fetchCompleted =
        center.addObserver(kShopFetchCompletedNotification, nullptr, [weak](const fnd::Notification&) {
            // A catalogue read at start-up is picked up here without asking for a new read, and
            // without moving a row to the top.
            if (auto s = weak.lock()) s->fetchShopData(false, false);
        });
    // With a notch everything moves down by 24: the bar grows from 64 to 88, and the title and
    // close button go from y 20 to 44. The overlay's bar and the list's inset must change with
    // them, or rows would start beneath the taller bar.
    if (DeviceDetector::hasNotch()) {
        viewTopBar->setFrame(
            ui::Rect(viewTopBar->frame().x(), viewTopBar->frame().y(), viewTopBar->frame().width(), 88));
        lblTitle->setFrame(ui::Rect(lblTitle->frame().x(), 44, lblTitle->frame().width(), 36));
        btnCross->setFrame(ui::Rect(btnCross->frame().x(), 44, btnCross->frame().width(), 36));
        if (auto bar = internetCheckerView->viewTopBar.lock())
            bar->setFrame(ui::Rect(bar->frame().x(), bar->frame().y(), bar->frame().width(), 88));
        auto inset = storeCollectionView->contentInset();
        inset.top = 88;
        storeCollectionView->setContentInset(inset);
    }
    // The bar stays hidden until the first showTopBar call.
    viewTopBar->setHidden(true);
    fetchItemFromServer();
}

void TNContentDownloadableShopVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The list's delegate is set in initialSetting, so its presence tells that the setup has run;
    // before that there is nothing to refresh.
    if (storeCollectionView->storeCollectionViewDelegate.lock()) fetchItemFromServer();
}

// Reads only while there is no catalogue. Once shop is set, a call merely carries out a pending
// highlight, which makes it cheap to call on every appearance and every reachability change.
void TNContentDownloadableShopVC::fetchItemFromServer() {
    storeCollectionView->boolShouldLoadMoreApps = boolShouldLoadMoreApps;
    if (!shop) {
        internetCheckerView->setHidden(false);
        if (vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected())
            internetCheckerView->showLoadingView();
        else
            internetCheckerView->showNoInternetAlert();
        // The read is started even when offline; the overlay only tells the user what to expect
        // meanwhile.
        fetchShopData(true, true);
        if (!g_shopScrolledToTopOnce) {
            g_shopScrolledToTopOnce = true;
            // An offset of minus the top inset is the list's resting position: with an inset of 64
            // the content starts at -64, just below the bar.
            storeCollectionView->setContentOffset({0, -storeCollectionView->contentInset().top});
        }
    } else if (shouldHighlightItem) {
        highlightItem();
    }
}

// reRead is passed on to the info centre. shouldHighlight lets the callback carry out a pending
// highlight; callers that pass false leave the flag set for later.
void TNContentDownloadableShopVC::fetchShopData(bool reRead, bool shouldHighlight) {
    std::weak_ptr<TNContentDownloadableShopVC> weak =
        std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
    ShopInfoCenter::shared().read(
        reRead, [weak, shouldHighlight](std::shared_ptr<SPShopInfo> catalogue, const std::string&) {
            auto s = weak.lock();
            if (!s) return;
            // A catalogue that is already on screen stays there when a later read brings nothing.
            if (!catalogue) {
                // The read in flight answers later; with none, no catalogue is coming: say so
                // rather than leave the spinner turning.
                // (Offline, the overlay keeps saying so.)
                if (!ShopInfoCenter::shared().isReadingCatalogue() && !s->shop &&
                    vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected())
                    s->internetCheckerView->showMessage(kShopUnavailableText);
                return;
            }
            s->internetCheckerView->hideView();
            s->internetCheckerView->setHidden(true);
            // A new list that shares its section objects with the catalogue. highlightItem can
            // therefore reorder shop without changing the catalogue's own order.
            auto copy = std::make_shared<SPShopInfo>();
            for (const auto& section : catalogue->sections) {
                // Promotion rows keep only the cards that may be shown now (the rule reads the
                // records in place: no card is built for it).
                if (section->isTypeOf("Promotion") && section->items)
                    section->items = section->items->filtered(Promotion::shouldAddPromotionRecord);
                // Sections without items are left out, including promotion rows whose cards were
                // all filtered away, so the list gets no empty rows.
                if (section->items && !section->items->empty()) copy->sections.push_back(section);
            }
            // shop must be set before highlightItem runs, which returns early without it, and the
            // list must have the same object for the move to be animated.
            s->shop = copy;
            s->storeCollectionView->setShopInfo(copy);
            if (s->shouldHighlightItem && shouldHighlight) s->highlightItem();
        });
}

// Moves the first section of the type named in info to the top. The request is used up even when
// nothing matches, so it is not tried again on the next appearance.
void TNContentDownloadableShopVC::highlightItem() {
    shouldHighlightItem = false;
    if (!info || !shop) return;
    const std::string wanted = info->valueForKey(kClassNameKey).toString();
    if (wanted.empty()) return;
    for (std::size_t i = 0; i < shop->sections.size(); ++i) {
        if (!shop->sections[i]->isTypeOf(wanted)) continue;
        // A reference of its own keeps the section alive across the erase. With sections A, B, C
        // and C wanted, i is 2 and the order becomes C, A, B.
        auto section = shop->sections[i];
        shop->sections.erase(shop->sections.begin() + long(i));
        shop->sections.insert(shop->sections.begin(), section);
        // When the list shows a different catalogue object, it needs a full set. When it shows
        // this one, its data has already been reordered, so only the row move from i to 0 remains
        // to be told; for i of 0 nothing changed.
        if (storeCollectionView->shopInfo != shop) {
            storeCollectionView->setShopInfo(shop);
        } else if (i != 0) {
            // The row travels to the top with the list's move animation.
            auto list = storeCollectionView;
            list->performBatchUpdates(
                [list, i] { list->moveItem(ui::IndexPath(0, int(i)), ui::IndexPath(0, 0)); });
        }
        return;
    }
}

// Starts the download of one item's pack. The content URL identifies the download throughout: in
// the progress lookup, in the failure handler and in the notifications.
void TNContentDownloadableShopVC::downloadContentForItem(const vrnkit::VRObjectPtr& object) {
    auto& connection = vrnkit::VRNInternetConnection::sharedInstance();
    if (!connection.isInternetConnected()) {
        connection.showNoInternetAlert();
        return;
    }
    auto item = std::dynamic_pointer_cast<SPShopItem>(object);
    if (!item || item->content.empty()) return;
    auto& centre = ShopInfoCenter::shared();
    // Stops a second tap from queueing the same pack again, whether it is already on disk or still
    // downloading.
    if (item->isItemDownloaded() || centre.progressListenerFor(item->content)) return;
    std::string folderName, extraKey, extraValue;
    // The item's type picks the folder the pack goes to and the key under which its name travels
    // with the download. An item of any other type is not downloaded.
    if (auto layout = std::dynamic_pointer_cast<SPLayout>(item)) {
        folderName = SPLayout::kFolderName;
        extraKey = "layoutFolder";
        extraValue = layout->savedFolder();
    } else if (auto fonts = std::dynamic_pointer_cast<SPFontPack>(item)) {
        folderName = SPFontPack::kFolderName;
        extraKey = "packName";
        extraValue = fonts->PackName();
    } else if (auto filter = std::dynamic_pointer_cast<SPFilter>(item)) {
        folderName = SPFilter::kFolderName;
        extraKey = "filterGroupName";
        extraValue = filter->savedFolder();
    } else {
        return;
    }
    auto folder = Folder::initWithName(folderName, Folder::kDocumentDirectory);
    // The item's fields and the extra name travel with the download in an object of their own, so
    // adding the name does not touch the item.
    auto userInfo = vrnkit::VRObject::initWithInfo(item->serializeIntoInfo());
    userInfo->setValue(extraValue, extraKey);
    const std::string url = item->content;
    auto listener = centre.downloadContentFrom(url, folder->path(), userInfo);
    // Nothing queued (no storage, a refused URL): the rows have nothing to follow.
    if (!listener) return;
    std::weak_ptr<TNContentDownloadableShopVC> weak =
        std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
    listener->setFailureHandler([weak, url](const std::string&) {
        // The handler goes through the main queue because showDownloadFailed changes views. The
        // URL is captured by value, so it stays valid after this method returns.
        fnd::dispatch::main().async([weak, url] {
            if (auto s = weak.lock()) s->showDownloadFailed(url);
        });
    });
    // Posted only after a listener exists, so a row reacting to it is told of a download that was
    // really queued.
    fnd::NotificationCenter::defaultCenter().post(kItemDownLoadStartedNotification, nullptr,
                                                  fnd::Dictionary{{kContentIDKey, url}});
}

void TNContentDownloadableShopVC::showDownloadFailed(const std::string& contentURL) {
    // Sent for a failure too, so rows following this URL learn that the download has ended.
    fnd::NotificationCenter::defaultCenter().post(kItemDownLoadCompletedNotification, nullptr,
                                                  fnd::Dictionary{{kContentIDKey, contentURL}});
    auto root = view();
    const double h = DeviceDetector::hasNotch() ? 84 : 64, w = root->bounds().width();
    // The banner starts one height above the screen, at y -64 or -84, and slides to 0. It takes
    // 0.7 s to enter, holds for 1.5 s and leaves in 0.5 s, so it is removed after about 2.7 s. The
    // blocks hold the banner and not the controller.
    auto banner = CustomTopAlertView::create(ui::Rect(0, -h, w, h));
    banner->configure(nullptr, std::string(kDownloadFailedText));
    banner->accessibilityIdentifier = "downloadFailedBanner";
    root->addSubview(banner);
    // The hold is a timer, not a delay on the slide-out: a delayed animation moves the
    // banner's own frame out of view at once, and the screen's tree (what scripts, tests and
    // the accessibility tree read) then says it is gone while it is still drawn.
    ui::View::animateWithDuration(
        0.7, [banner, w, h] { banner->setFrame(ui::Rect(0, 0, w, h)); },
        [banner, w, h](bool) {
            fnd::RunLoop::main().schedule(1.5, [banner, w, h] {
                ui::View::animateWithDuration(
                    0.5, [banner, w, h] { banner->setFrame(ui::Rect(0, -h, w, h)); },
                    [banner](bool) { banner->removeFromSuperview(); });
            });
        });
}

void TNContentDownloadableShopVC::downloadDone(const fnd::Dictionary& userInfo) {
    fnd::log::debug("Download Complete");
    // The URL tells rows which download ended. Without it the notification goes out with no
    // content ID, and observers must cope with that.
    auto it = userInfo.find("content");
    if (it != userInfo.end())
        fnd::NotificationCenter::defaultCenter().post(
            kItemDownLoadCompletedNotification, nullptr,
            fnd::Dictionary{{kContentIDKey, it->second.toString()}});
    else
        fnd::NotificationCenter::defaultCenter().post(kItemDownLoadCompletedNotification);
}

void TNContentDownloadableShopVC::btnCrossPressed(bool fromButton) {
    // An ad is shown only when the user pressed the button and info asks for one; closing from
    // code goes straight to the final step.
    const bool wantsAd = info && info->valueForKey(kShouldShowInterstitialKey).toBool();
    if (fromButton && wantsAd) {
        auto& ads = InterstitialManager::sharedInstance();
        const std::string unit =
            ads.arrIntersitialIDs.empty() ? std::string() : ads.arrIntersitialIDs.front();
        std::weak_ptr<TNContentDownloadableShopVC> weak =
            std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
        // The result is ignored, so the screen closes whatever the ad reports. The half second
        // gives the ad time to leave first.
        ads.showPreloadedInterstitialForAdUnitID(unit, [weak](bool) {
            fnd::dispatch::main().after(0.5, [weak] {
                if (auto s = weak.lock()) s->finalActionForShopClose();
            });
        });
        return;
    }
    finalActionForShopClose();
}

void TNContentDownloadableShopVC::finalActionForShopClose() {
    std::weak_ptr<TNContentDownloadableShopVC> weak =
        std::static_pointer_cast<TNContentDownloadableShopVC>(shared_from_this());
    // An ad shown over the catalogue closes first; the catalogue follows once it is gone.
    if (presentedViewController()) {
        // Checks again every half second until nothing is presented. The weak capture ends the
        // loop if the controller goes away.
        fnd::dispatch::main().after(0.5, [weak] {
            if (auto s = weak.lock()) s->finalActionForShopClose();
        });
        return;
    }
    // Copied out so that the caller is still told of the close when the controller is gone before
    // the dismissal ends.
    auto closed = shopClosed;
    dismissViewController(true, [weak, closed] {
        if (auto s = weak.lock()) {
            s->storeCollectionView->setContentOffset({0, -s->storeCollectionView->contentInset().top});
            // If the controller lives on, it is made ready for its next opening: back at the top,
            // with shop rebuilt in the catalogue's order, which undoes a row moved by
            // highlightItem.
            s->fetchShopData(false, false);
        }
        if (closed) closed();
    });
}

void TNContentDownloadableShopVC::showTopBar(bool show) {
    // initialSetting hid the bar, and a hidden view stays invisible at any alpha, so it is
    // unhidden before the fade. From then on only alpha decides whether it is seen.
    viewTopBar->setHidden(false);
    auto bar = viewTopBar;
    ui::View::animateWithDuration(0.3, [bar, show] { bar->setAlpha(show ? 1 : 0); });
}

} // namespace tintora
