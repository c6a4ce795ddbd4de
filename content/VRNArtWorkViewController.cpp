/*
 * Runs the sticker chooser: a row of side-by-side pages, one grid per pack, with a matching tab
 * strip below and a button that opens the shop. The same index serves as pack number, page number
 * and tab position. A tapped tab scrolls the pages through tabToolPressed, while a dragged page
 * moves the tab through setProperTabBarItem; ignoreScrollviewDidScroll keeps the first from
 * setting off the second. Only the pages next to the visible one have grids, and these are moved
 * along as the user scrolls. A picked artwork is loaded and handed to the delegate, which also
 * hears about a close.
 */
#include "content/VRNArtWorkViewController.h"

#include "content/ArtworkDataController.h"
#include "content/TNContentDownloadableShopVC.h"

#include "device/DeviceDetector.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;

namespace {

// The one shared chooser lives here until resetSharedInstance empties the slot. Being a local
// static, it is set up on first use.
std::shared_ptr<VRNArtWorkViewController>& artworkChooserSlot() {
    static std::shared_ptr<VRNArtWorkViewController> instance;
    return instance;
}

// The last page the scroll handler settled on; kept across rebuilds.
long g_lastArtworkPage = 0;

constexpr double kTopBarHeight = 64;
constexpr double kTabBarHeight = 50;

} // namespace

void VRNArtWorkViewController::registerScenes() {
    // Phone and pad scenes make the same class, because buildViews lays the screen out in code.
    for (const char* scene : {kSceneIdentifier, kSceneIdentifierPad})
        ui::Storyboard::registerScene(kStoryboardName, scene,
                                      [] { return ui::make<VRNArtWorkViewController>(); });
}

std::shared_ptr<VRNArtWorkViewController> VRNArtWorkViewController::sharedInstance() {
    auto& slot = artworkChooserSlot();
    if (!slot) {
        registerScenes();
        const bool pad = ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad;
        auto board = ui::Storyboard::storyboardWithName(kStoryboardName);
        if (board)
            slot = std::dynamic_pointer_cast<VRNArtWorkViewController>(
                board->instantiateViewControllerWithIdentifier(pad ? kSceneIdentifierPad : kSceneIdentifier));
        // Covers both a missing storyboard and a scene of another class, where the cast gives
        // null, so the caller gets a chooser either way.
        if (!slot) slot = ui::make<VRNArtWorkViewController>();
    }
    return slot;
}

// Lets go of the slot's reference only; a chooser still held elsewhere lives on. The remembered
// page goes back to 0 so that the next chooser does not start from the old one's position.
void VRNArtWorkViewController::resetSharedInstance() {
    artworkChooserSlot().reset();
    g_lastArtworkPage = 0;
}

// Rounds to the nearest page, so the page changes at the halfway point: with a width of 414,
// offset 206 gives 0 and 207 gives 1. Pulling past the left edge can give -1 (offset -300), so
// callers must clamp or reject the result. A width of 0 gives page 0 instead of a division by
// zero.
long VRNArtWorkViewController::pageForOffset(double offsetX, double pageWidth) {
    if (pageWidth <= 0) return 0;
    return long(std::lround(float(offsetX / pageWidth)));
}

// ---------------------------------------------------------------- views

void VRNArtWorkViewController::buildViews() {
    auto root = view();
    const ui::Rect b = root->bounds();
    const bool notch = DeviceDetector::hasNotch();
    // Room kept for the notch and the home indicator. On a notched screen 812 high the top bar is
    // 64 + 44 = 108, the tabs start at 812 - 50 - 34 = 728 and the pages get the 620 between them.
    const double top = notch ? 44 : 0, bottom = notch ? 34 : 0;

    imgBackground = ui::ImageView::create();
    imgBackground->setFrame(b);
    // Opaque: the editor below (this screen covers it) must not show its controls through.
    imgBackground->setBackgroundColor(ui::Color(0.07, 0.07, 0.08, 1));
    imgBackground->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    root->addSubview(imgBackground);

    viewTopBar = ui::View::create(ui::Rect(0, 0, b.width(), kTopBarHeight + top));
    viewTopBar->accessibilityIdentifier = "viewTopBar";
    viewTopBar->autoresizingMask = ui::FlexibleWidth;
    root->addSubview(viewTopBar);
    lblTitle = ui::Label::create("Stickers");
    lblTitle->setTextColor(ui::Color::white());
    lblTitle->setTextAlignment(ui::TextAlignment::Center);
    lblTitle->setFrame(ui::Rect(80, top + 20, b.width() - 160, 30));
    viewTopBar->addSubview(lblTitle);

    auto self = std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    // The buttons belong to this screen and keep their handlers, so a strong pointer in a handler
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<VRNArtWorkViewController> weak = self;
    btnClose = ui::Button::create(ui::ButtonType::Custom);
    btnClose->setTitle("Close");
    btnClose->setTitleColor(ui::Color::white());
    btnClose->setFont(platform::graphics::Font::systemFont(15, platform::graphics::FontWeight::Semibold));
    btnClose->accessibilityIdentifier = "btnClosePressed";
    btnClose->setFrame(ui::Rect(8, top + 17, 72, 36));
    btnClose->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnClosePressed();
        },
        ui::ControlEventTouchUpInside);
    viewTopBar->addSubview(btnClose);

    viewTitleShop = ui::View::create(ui::Rect(b.width() - 92, top + 17, 84, 36));
    viewTitleShop->setBackgroundColor(ui::Color(1, 1, 1, 0.12));
    // Half the height of 36, which makes the ends fully round.
    viewTitleShop->setCornerRadius(18);
    viewTitleShop->accessibilityIdentifier = "viewTitleShop";
    imgViewShop = ui::ImageView::create();
    imgViewShop->setFrame(ui::Rect(10, 9, 18, 18));
    imgViewShop->contentMode = ui::ContentMode::ScaleAspectFit;
    imgViewShop->accessibilityIdentifier = "imgViewShop";
    viewTitleShop->addSubview(imgViewShop);
    btnShop = ui::Button::create(ui::ButtonType::Custom);
    btnShop->setTitle("Shop");
    btnShop->setTitleColor(ui::Color::white());
    btnShop->setFont(platform::graphics::Font::systemFont(15, platform::graphics::FontWeight::Semibold));
    // The button fills the whole pill and is added after the icon, so a tap on the icon reaches it
    // too.
    btnShop->setFrame(viewTitleShop->bounds());
    btnShop->accessibilityIdentifier = "btnShop";
    btnShop->addTarget(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->btnShopPressed();
        },
        ui::ControlEventTouchUpInside);
    viewTitleShop->addSubview(btnShop);
    viewTopBar->addSubview(viewTitleShop);

    const double pagesTop = kTopBarHeight + top;
    const double tabsTop = b.height() - kTabBarHeight - bottom;
    scViewArtworksContainer = ui::ScrollView::create(ui::Rect(0, pagesTop, b.width(), tabsTop - pagesTop));
    scViewArtworksContainer->accessibilityIdentifier = "scViewArtworksContainer";
    root->addSubview(scViewArtworksContainer);

    viewArtCatagoryContainer = ui::View::create(ui::Rect(0, tabsTop, b.width(), kTabBarHeight));
    viewArtCatagoryContainer->accessibilityIdentifier = "viewArtCatagoryContainer";
    viewArtCatagoryContainer->setBackgroundColor(ui::Color(0, 0, 0, 0.35));
    root->addSubview(viewArtCatagoryContainer);
}

void VRNArtWorkViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The frame must be set before buildViews, which computes its positions from the root view's
    // bounds.
    view()->setFrame(ui::Rect(ui::Point{0, 0}, ui::DeviceProfile::current().screenSize));
    buildViews();
    loadArtWorks();
    setArtToolBar();
    // tabToolPressed can leave this flag set, so it is cleared once the tabs are in place;
    // otherwise scrolling would not move the tab until a drag cleared it.
    ignoreScrollviewDidScroll = false;
    iSelectedCategory = 0;
    std::weak_ptr<VRNArtWorkViewController> weak =
        std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    m_artworksChanged = fnd::NotificationCenter::defaultCenter().addObserver(
        kArtWorkChangedNotification, nullptr, [weak](const fnd::Notification&) {
            if (auto s = weak.lock()) s->ArtWorkChanged();
        });
}

void VRNArtWorkViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(18));
    for (auto& grid : arrViews)
        grid->reloadData();
}

// Searches by page number because arrViews is not in page order: grids are reassigned as the user
// scrolls. Returns null for a page with no grid, such as the offline page or one out of reach.
std::shared_ptr<VRNArtWorkCollectionView> VRNArtWorkViewController::gridForPage(long page) const {
    for (const auto& grid : arrViews)
        if (grid->intCatagoryNo == page) return grid;
    return nullptr;
}

// Makes sure the given page and its direct neighbours have grids, moving those no longer needed
// before creating new ones. Going from page 5 to 6 keeps the grids of 5 and 6 and moves the one of
// page 4 to page 7. Since a new grid is made only when none is free, there are never more than
// three. Pages that already have a grid are left alone, so calling this on every scroll step is
// cheap.
void VRNArtWorkViewController::showPagesAround(long page) {
    auto& packs = ArtworkDataController::sharedInstance();
    const long count = long(packs.getArkworkPackCount());
    if (count == 0 || !scViewArtworksContainer) return;
    // The page may be -1 from an overscroll or the index of the offline page, which has no pack
    // behind it.
    page = std::clamp(page, 0L, count - 1);
    const long first = std::max(0L, page - 1), last = std::min(count - 1, page + 1);
    auto inReach = [&](long p) { return p >= first && p <= last; };
    // Grids of pages out of reach are free to move.
    std::vector<std::shared_ptr<VRNArtWorkCollectionView>> free;
    for (const auto& grid : arrViews)
        if (!inReach(grid->intCatagoryNo)) free.push_back(grid);
    const double w = scViewArtworksContainer->frame().width();
    const double h = scViewArtworksContainer->frame().height();
    auto self = std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    for (long p = first; p <= last; ++p) {
        if (gridForPage(p)) continue;
        std::shared_ptr<VRNArtWorkCollectionView> grid;
        if (!free.empty()) {
            grid = free.back();
            free.pop_back();
            // Stops what the grid was loading for its old page before it takes on the new one.
            grid->cancelRunningDownloads();
            grid->setFrame(ui::Rect(double(p) * w, 0, w, h));
        } else {
            grid = VRNArtWorkCollectionView::initWithFrame(ui::Rect(double(p) * w, 0, w, h));
            grid->customDelegate = std::static_pointer_cast<ArtWorkCollectionViewDelagate>(self);
            scViewArtworksContainer->addSubview(grid);
            arrViews.push_back(grid);
        }
        grid->intCatagoryNo = p;
        grid->intNumberOfCells = packs.numberOfFilesInCategory(std::size_t(p));
        grid->accessibilityIdentifier = "artworkGrid" + std::to_string(p);
        // A moved grid still has the scroll position of its former pack, so it goes back to the
        // top.
        grid->setContentOffset({0, 0}, false);
        // Only the page shown loads; the others load when they become it.
        grid->cancelRunningDownloads();
        grid->reloadData();
    }
}

void VRNArtWorkViewController::loadArtWorks() {
    auto& packs = ArtworkDataController::sharedInstance();
    arrArtWorkPack = packs.getArtWorkPacks();
    // With a single pack a second tab is added for the offline page built below. It is only a
    // title here, so pack counts must come from the data controller and not from this list.
    if (arrArtWorkPack.size() == 1) arrArtWorkPack.push_back(kMoreTitle);
    const double w = scViewArtworksContainer->frame().width();
    const double h = scViewArtworksContainer->frame().height();
    auto self = std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    // Uses the current offset, so after a rebuild the grids appear around the page in view and not
    // always around page 0.
    showPagesAround(pageForOffset(scViewArtworksContainer->contentOffset().x, w));
    std::size_t pages = packs.getArkworkPackCount();
    viewOffline.reset();
    if (packs.getArkworkPackCount() == 1) {
        // Placed one page width to the right, in the slot of page 1, since the only pack fills
        // page 0.
        viewOffline = ui::View::create(ui::Rect(w, 0, w, h));
        viewOffline->accessibilityIdentifier = "viewOffline";
        // Half of the tab strip's top edge. With the strip at 728, c is 364, so the title sits at
        // 324 and the message at 349, leaving a gap of 5 below the title's 20 points.
        const double c = viewArtCatagoryContainer->frame().y() / 2;
        const double labelWidth = view()->frame().width();
        auto title = ui::Label::create(kOfflineTitle);
        title->setFont(platform::graphics::Font::systemFont(16, platform::graphics::FontWeight::Medium));
        title->setTextColor(ui::Color::white());
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setFrame(ui::Rect(0, c - 40, labelWidth, 20));
        viewOffline->addSubview(title);
        auto message = ui::Label::create(kOfflineMessage);
        message->setFont(platform::graphics::Font::systemFont(14));
        message->setTextColor(ui::Color::white(1, 0.5));
        message->setTextAlignment(ui::TextAlignment::Center);
        message->setFrame(ui::Rect(0, c - 15, labelWidth, 20));
        viewOffline->addSubview(message);
        scViewArtworksContainer->addSubview(viewOffline);
        ++pages;
    }
    scViewArtworksContainer->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    // One pack plus the offline page at a width of 414 gives 828, just enough to page across to
    // it.
    scViewArtworksContainer->setContentSize(ui::Size{double(pages) * w, h});
    scViewArtworksContainer->pagingEnabled = true;
    scViewArtworksContainer->showsHorizontalScrollIndicator = false;
}

void VRNArtWorkViewController::setArtToolBar() {
    // Read again so the tabs are built from the current packs. Both this method and loadArtWorks
    // add the extra title by the same rule, which keeps tab positions and pages in step.
    arrArtWorkPack = ArtworkDataController::sharedInstance().getArtWorkPacks();
    if (arrArtWorkPack.size() == 1) arrArtWorkPack.push_back(kMoreTitle);
    tabToolBar = VRNTabToolbar::initWithToolInfo<QuenbyTabToolbar>(arrArtWorkPack);
    const ui::Rect box = viewArtCatagoryContainer->bounds();
    tabToolBar->updateToolBarSize(box.width(), box.height());
    tabToolBar->setFrame(box);
    tabToolBar->autoresizingMask = ui::FlexibleWidth;
    tabToolBar->accessibilityIdentifier = "tabToolBar";
    // The strip reports taps to this object, which answers in tabToolPressed.
    tabToolBar->setCustomDelegate(std::static_pointer_cast<VRNTabToolbarDelegate>(
        std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this())));
    viewArtCatagoryContainer->addSubview(tabToolBar);
    tabToolBar->selectDefaultTool(0);
    iSelectedCategory = 0;
}

// Rebuilds pages and tabs after the set of packs changes. Everything old is taken out of its
// parent first: dropping our own pointers is not enough, since the parent views would go on
// showing the old grids. If the view has not loaded yet there is nothing to do, as viewDidLoad
// reads the current packs itself.
void VRNArtWorkViewController::ArtWorkChanged() {
    if (!isViewLoaded()) return;
    if (tabToolBar) {
        tabToolBar->removeAllSubViews();
        tabToolBar->removeFromSuperview();
    }
    for (auto& grid : arrViews) {
        grid->cancelRunningDownloads();
        grid->removeFromSuperview();
    }
    arrViews.clear();
    // Must come before loadArtWorks, which resets this pointer and would leave the old offline
    // view on screen with nothing to remove it by.
    if (viewOffline) viewOffline->removeFromSuperview();
    loadArtWorks();
    setArtToolBar();
}

// ---------------------------------------------------------------- tabs and paging

void VRNArtWorkViewController::cancelDownloadForViewIndex(long index) {
    if (auto grid = gridForPage(index)) grid->cancelRunningDownloads();
}

void VRNArtWorkViewController::resumeDownLoadForViewIndex(long index) {
    if (auto grid = gridForPage(index)) grid->resumeDownloading();
}

// Moves to a page chosen by its tab. The old page's loads are cancelled while iSelectedCategory
// still names it. For the extra tab shown with a single pack no grid is found, so the cancel and
// resume steps do nothing for it and only the scroll to the offline page takes effect.
void VRNArtWorkViewController::tabToolPressed(long index) {
    cancelDownloadForViewIndex(iSelectedCategory);
    iSelectedCategory = index;
    resumeDownLoadForViewIndex(index);
    // Animating from page 0 to 5 passes pages 1 to 4, and without this flag each would take the
    // selection on the way. It is cleared when the user next drags.
    ignoreScrollviewDidScroll = true;
    // The chosen page's grid is there before the scroll reaches it.
    showPagesAround(index);
    // The first call finds nothing if the page had no grid yet; this one reaches the grid that
    // showPagesAround has just put there.
    resumeDownLoadForViewIndex(index);
    const double w = scViewArtworksContainer->frame().width();
    scViewArtworksContainer->setContentOffset({w * double(index), scViewArtworksContainer->contentOffset().y},
                                              true);
}

void VRNArtWorkViewController::selectArtworkCategory(const std::string& packName) {
    // Asking for the view loads it, and viewDidLoad creates the tab strip used on the next line.
    if (!isViewLoaded()) view();
    tabToolBar->selectToolOfTitle(packName);
}

void VRNArtWorkViewController::scrollViewDidScroll(ui::ScrollView* sv) {
    // Done before the flag is tested, so grids follow the scroll even when a tapped tab started
    // it.
    if (sv == scViewArtworksContainer.get() && sv->frame().width() > 0)
        showPagesAround(pageForOffset(sv->contentOffset().x, sv->frame().width()));
    if (ignoreScrollviewDidScroll) return;
    setProperTabBarItem(sv);
}

void VRNArtWorkViewController::setProperTabBarItem(ui::ScrollView* sv) {
    const long page = pageForOffset(sv->contentOffset().x, sv->frame().width());
    // The list includes the extra offline title, so that page can be selected as well. The last
    // test matters because this runs on every scroll step: without it a drag within one page would
    // cancel and reload its grid again and again.
    if (page < 0 || page >= long(arrArtWorkPack.size()) || page == g_lastArtworkPage) return;
    g_lastArtworkPage = page;
    if (sv != scViewArtworksContainer.get()) return;
    tabToolBar->changeSelectionToDefaultTool(page);
    // Cancels the page being left, so it has to run before iSelectedCategory changes.
    cancelDownloadForViewIndex(iSelectedCategory);
    iSelectedCategory = page;
    resumeDownLoadForViewIndex(page);
}

void VRNArtWorkViewController::scrollViewWillBeginDragging(ui::ScrollView*) {
    ignoreScrollviewDidScroll = false;
}

void VRNArtWorkViewController::scrollViewWillBeginDecelerating(ui::ScrollView*) {
    ignoreScrollviewDidScroll = false;
}

void VRNArtWorkViewController::scrollViewDidEndDecelerating(ui::ScrollView*) {
    ignoreScrollviewDidScroll = false;
}

// ---------------------------------------------------------------- choosing

std::string VRNArtWorkViewController::getArtworkImageURLofCategory(long category, long index) {
    if (category < 0) return {};
    return ArtworkDataController::sharedInstance().getArtWorkPathForPack(std::size_t(category), index);
}

void VRNArtWorkViewController::artworkSelected(long artworkNo, long categoryNo) {
    auto& packs = ArtworkDataController::sharedInstance();
    // The offline page has no pack and is rejected here, before the progress view is shown.
    if (categoryNo < 0 || std::size_t(categoryNo) >= packs.getArkworkPackCount()) return;
    const bool colorable = packs.isColorable(std::size_t(categoryNo));
    const std::string location = packs.getArtWorkPathForPack(std::size_t(categoryNo), artworkNo);
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->label()->setText(kLoadingText);
    hud->accessibilityIdentifier = "artworkHUD";
    // Marks this tap as the latest. If artwork A is tapped as choice 1 and B as choice 2 before A
    // has loaded, A's result finds m_choice at 2 and is dropped, so only B reaches the delegate.
    const unsigned long choice = ++m_choice;
    std::weak_ptr<VRNArtWorkViewController> weak =
        std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    auto finish = [weak, choice, colorable](const platform::graphics::ImagePtr& image) {
        auto s = weak.lock();
        if (!s || s->m_choice != choice) return;
        auto h = ui::ProgressHUD::HUDForView(s->view().get());
        // On failure the chooser stays open and the progress view turns into a short error text
        // that hides itself, so the user can pick again.
        if (!image) {
            if (h) {
                h->setMode(ui::ProgressHUDMode::Text);
                h->label()->setText(kDownloadError);
                h->hideAnimated(true, 1.5);
            }
            return;
        }
        s->dissmissViewWithArtworkImage(image, colorable);
        if (h) h->hideAnimated(true);
    };
    if (location.rfind("http", 0) == 0) {
        // Loaded without a cancel group, so cancelling a grid's downloads during paging does not
        // stop the picture the user has chosen.
        platform::net::WebImageManager::shared().loadImageWithURL(
            location, platform::net::WebImageRetryFailed,
            [finish](const platform::graphics::ImagePtr& image, const std::string&, const std::string&) {
                finish(image);
            });
        return;
    }
    // Packaged pictures are decoded off the main thread. An empty location skips the decoder and
    // goes through finish as a null image, which shows the error text.
    fnd::dispatch::global(fnd::dispatch::Priority::Background).async([location, finish] {
        auto image =
            location.empty() ? nullptr : platform::graphics::ImageCodec::decodeFile(location, 1.0).image;
        fnd::dispatch::main().async([finish, image] { finish(image); });
    });
}

// Hands the picture to the delegate; it does not close the screen itself. The pack name is taken
// from the tab selected at this moment and is left unset when no valid tab is selected. With the
// delegate gone nothing happens.
void VRNArtWorkViewController::dissmissViewWithArtworkImage(const platform::graphics::ImagePtr& image,
                                                            bool colorable) {
    auto d = m_delegate.lock();
    if (!d) return;
    auto info = std::make_shared<VRNArtworkInfo>();
    info->imgArtwork = image;
    info->isColorable = colorable;
    if (tabToolBar) {
        const long current = tabToolBar->currentToolIndex();
        if (current >= 0 && std::size_t(current) < arrArtWorkPack.size())
            info->strPackName = arrArtWorkPack[std::size_t(current)];
    }
    d->selectedArtworkInfo(info);
}

void VRNArtWorkViewController::btnClosePressed() {
    // Makes any load still running out of date, so a picture that arrives after the close is not
    // delivered.
    ++m_choice;
    // An info object with nothing filled in tells the delegate that no artwork was chosen.
    if (auto d = m_delegate.lock()) d->selectedArtworkInfo(std::make_shared<VRNArtworkInfo>());
}

// True when this screen was presented itself or sits in a navigation controller that was. The last
// comparison checks that the presenter is showing that very navigation controller and not some
// container around it.
bool VRNArtWorkViewController::isModal() const {
    if (presentingViewController()) return true;
    if (auto* nav = navigationController();
        nav && nav->presentingViewController() &&
        nav->presentingViewController()->presentedViewController().get() == nav)
        return true;
    return false;
}

// A presented chooser is dismissed and a pushed one is popped; with neither, the call does
// nothing.
void VRNArtWorkViewController::dismissArtWorkVC() {
    if (isModal())
        dismissViewController(true);
    else if (auto nav = navigationController())
        nav->popViewController(true);
}

void VRNArtWorkViewController::presentOn(ui::ViewController& controller) {
    controller.presentViewController(std::static_pointer_cast<ui::ViewController>(shared_from_this()), true);
}

// ---------------------------------------------------------------- the catalogue

void VRNArtWorkViewController::btnShopPressed() {
    auto shop = TNContentDownloadableShopVC::instantiate();
    if (!shop) return;
    auto request = std::make_shared<vrnkit::VRObject>();
    request->setValue(true, TNContentDownloadableShopVC::kShouldShowInterstitialKey);
    shop->info = request;
    shop->boolShouldLoadMoreApps = false;
    std::weak_ptr<VRNArtWorkViewController> weak =
        std::static_pointer_cast<VRNArtWorkViewController>(shared_from_this());
    // The shop keeps this callback, so it holds the chooser weakly and does nothing if the chooser
    // has gone.
    shop->shopClosed = [weak] {
        if (auto s = weak.lock()) s->btnShopClose();
    };
    shop->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    // Asking for the view loads it, so the shop's views can be there before initialSetting runs
    // and before it is presented.
    shop->view();
    shop->initialSetting();
    presentViewController(shop, true);
}

// Runs through shopClosed and goes back to the first tab, whichever pack was open before the shop.
void VRNArtWorkViewController::btnShopClose() {
    if (tabToolBar) tabToolBar->selectDefaultTool(0);
    iSelectedCategory = 0;
}

} // namespace tintora
