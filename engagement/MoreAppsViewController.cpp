/*
 * Shows a list of store apps under a navigation bar, with a spinner while loading and a notice
 * when offline. A load request goes through m_lookup, and its answer replaces appsArray, which the
 * table callbacks read by row index. Each row takes its text from the record, its icon from the
 * web image loader and its button title from whether the app's URL scheme can be opened. A tap on
 * a row leads to the store, while the button opens an installed app directly. Closing puts the
 * navigation bar back as the presenter had it before leaving.
 */
#include "engagement/MoreAppsViewController.h"

#include "engagement/MoreAppsTableViewCell.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "engagement/VRNMoreAppsDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/TextLayout.h"
#include "platform/net/WebImageManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/screens/StoreProductSheetViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PreferredFont.h"
#include "platform/ui/Screen.h"
#include "vrnkit/VRNInternetConnection.h"

#include <cmath>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
namespace svc = platform::services;
namespace log = platform::foundation::log;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

void MoreAppsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("More Apps");
    navigationItem().title = "More Apps";
    auto root = view();
    root->setBackgroundColor(Color::white());
    root->accessibilityIdentifier = "moreAppsViewController";
    const Rect bounds = root->bounds();
    // A modal screen is left through the Close button made below; a pushed one keeps the back
    // button.
    navigationItem().hidesBackButton = isPresentedModally;
    if (isPresentedModally) {
        auto close = ui::Button::create(ui::ButtonType::System, Rect{0, 0, 100, 30});
        close->setTitle("Close");
        close->setFont(Font::systemFont(16));
        close->setTitleColor(Color::fromBytes(0x00, 0x7A, 0xFF));
        close->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Right;
        close->accessibilityIdentifier = "btnCrossPressed";
        // Held weakly, because the screen owns the button through its navigation item and a strong
        // capture would keep both alive forever.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        close->addTarget(
            [weak](ui::Control&) {
                if (auto self = std::static_pointer_cast<MoreAppsViewController>(weak.lock()))
                    self->btnCrossPressed();
            },
            ui::ControlEventTouchUpInside);
        navigationItem().rightBarButtonItems = {close};
    }
    tableViewMoreApps = ui::TableView::create(bounds);
    tableViewMoreApps->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    tableViewMoreApps->accessibilityIdentifier = "tableViewMoreApps";
    // shared_from_this works only when a shared_ptr already owns the screen, so it can't be
    // created on the stack.
    tableViewMoreApps->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableViewMoreApps->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    tableViewMoreApps->registerCellClass<MoreAppsTableViewCell>(MoreAppsTableViewCell::kIdentifier);
    root->addSubview(tableViewMoreApps);

    viewNoInternet = ui::View::create(bounds);
    viewNoInternet->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    viewNoInternet->setBackgroundColor(Color::white());
    viewNoInternet->accessibilityIdentifier = "viewNoInternet";
    auto noInternet = ui::Label::create("No Internet Connection",
                                        Rect{20, bounds.size.height / 2 - 20, bounds.size.width - 40, 40});
    noInternet->setTextAlignment(ui::TextAlignment::Center);
    noInternet->setTextColor(Color::fromBytes(0x8E, 0x8E, 0x93));
    noInternet->autoresizingMask = ui::FlexibleWidth | ui::FlexibleTopMargin | ui::FlexibleBottomMargin;
    viewNoInternet->addSubview(noInternet);
    // Hidden until updateStateViews finds that there is nothing to list and no connection.
    viewNoInternet->setHidden(true);
    root->addSubview(viewNoInternet);

    loadingProgress = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::Medium);
    loadingProgress->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    loadingProgress->accessibilityIdentifier = "loadingProgress";
    root->addSubview(loadingProgress);
    // Runs until the first row is filled or updateStateViews switches to the offline notice.
    loadingProgress->startAnimating();
    // A text size changed in the settings while the list is open re-lays its rows.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The row height is set before the reload so that the rows are laid out with the new height,
    // and the weak capture lets the screen go away while observing.
    m_contentSizeObserver = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Application::ContentSizeCategoryDidChangeNotification, nullptr,
        [weakSelf](const platform::foundation::Notification&) {
            auto self = std::static_pointer_cast<MoreAppsViewController>(weakSelf.lock());
            if (!self || !self->tableViewMoreApps) return;
            self->configureRowHeight();
            self->tableViewMoreApps->reloadData();
        });
    // The observer reports only later changes, so the current text size is applied once here.
    configureRowHeight();
}

void MoreAppsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (!tableViewMoreApps) return;
    // The list starts below the navigation bar that covers the top of the screen.
    double top = 0;
    if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        const auto bar = nav->navigationBar()->frame();
        top = bar.origin.y + bar.size.height;
    }
    // Layout passes come often; when the bar hasn't moved, the list is left alone and the user's
    // scrolling is not disturbed.
    auto inset = tableViewMoreApps->contentInset();
    if (inset.top == top) return;
    // Has to be judged against the old inset, before it is replaced. With inset 0 and offset 0 a
    // bar ending at 96 moves the offset to -96, so the first row shows below it; a list scrolled
    // to 300 stays at 300.
    const bool atStart = tableViewMoreApps->contentOffset().y <= -inset.top;
    inset.top = top;
    tableViewMoreApps->setContentInset(inset);
    if (atStart) tableViewMoreApps->setContentOffset({0, -top});
}

// The bar is shown even if the presenter had it hidden; restoreNavigationBar undoes this on
// closing.
void MoreAppsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) {
        // Large titles, both titles black, the bar tinted as the screen.
        ui::NavigationController::BarAppearance look;
        look.prefersLargeTitles = true;
        look.titleColor = look.largeTitleColor = Color::black();
        look.barTintColor = view()->backgroundColor().value_or(Color::white());
        nav->setBarAppearance(look);
        nav->setNavigationBarHidden(false, animated);
    }
}

// Sizes below ExtraExtraLarge share the fixed height. From there on the row grows by the height of
// a sample text wrapped to the screen's width, rounded up: a sample 40.3 high adds 41.
// tableViewWillDisplayCell takes a result above kRowHeight as the sign that titles wrap, so the
// two must keep agreeing.
double MoreAppsViewController::rowHeightFor(ui::ContentSizeCategory category, double screenWidth) {
    if (category < ui::ContentSizeCategory::ExtraExtraLarge) return kRowHeight;
    platform::graphics::TextLayout sample(
        kSampleSubtitle, ui::PreferredFont::forTextStyle(ui::TextStyle::Subheadline, category));
    // The lower bound keeps the wrapping width positive on a screen narrower than the inset.
    sample.setWidth(std::max(1.0, screenWidth - kSampleInset));
    return kRowHeight + std::ceil(sample.size().height);
}

void MoreAppsViewController::configureRowHeight() {
    if (!tableViewMoreApps) return;
    tableViewMoreApps->rowHeight = rowHeightFor(ui::Application::shared().preferredContentSizeCategory(),
                                                ui::Screen::main().bounds().size.width);
}

void MoreAppsViewController::loadAllAppsWithArtistId(long artistId, LoadCompletion completion) {
    loadAppsWithArtistId(artistId, std::move(completion));
}

void MoreAppsViewController::loadAppsWithArtistId(long artistId, LoadCompletion completion) {
    // An id of 123 asks for "lookup?id=123"; "Results" stays as the title only if the answer names
    // no artist.
    loadAppsWithPath("lookup?id=" + std::to_string(artistId), "Results", std::move(completion));
}

void MoreAppsViewController::loadRequestPath(const std::string& path,
                                             StoreAppsLookup::Completion completion) {
    m_lookup.load(StoreAppsLookup::requestPath(path, "en"), std::move(completion));
}

// Sets the title at once, then fills appsArray when the answer arrives. A given completion hears
// true after the data has been stored, or false otherwise; an empty one is skipped. The table is
// not reloaded here.
void MoreAppsViewController::loadAppsWithPath(const std::string& path, const std::string& title,
                                              LoadCompletion completion) {
    defaultTitle = title;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    loadRequestPath(
        path, [weak, completion = std::move(completion)](std::optional<platform::foundation::Array> results,
                                                         std::optional<svc::ServiceError> error) {
            auto self = std::static_pointer_cast<MoreAppsViewController>(weak.lock());
            // With the screen gone there is nowhere to store the result, so the caller hears false
            // even when the lookup succeeded, and the error is then empty.
            if (!self) {
                if (completion) completion(false, error);
                return;
            }
            // An answer with neither error nor results counts as a failure too. appsArray is not
            // touched, so a list loaded earlier stays on screen.
            if (error || !results) {
                self->defaultTitle = "Error";
                self->updateStateViews();
                if (completion) completion(false, error);
                return;
            }
            auto collected = StoreAppsLookup::collect(*results, std::nullopt);
            if (!collected.artistName.empty()) self->defaultTitle = collected.artistName;
            self->appsArray = std::move(collected.apps);
            self->updateStateViews();
            if (completion) completion(true, std::nullopt);
        });
}

// The list shows when it has rows or the device is online; the notice shows only when both fail.
// Rows already loaded therefore stay visible after the connection drops.
void MoreAppsViewController::updateStateViews() {
    // A load can finish before viewDidLoad has created these views; the state is then settled when
    // the table asks for its row count.
    if (!tableViewMoreApps) return;
    const bool showList =
        !appsArray.empty() || vrnkit::VRNInternetConnection::sharedInstance().isInternetConnected();
    viewNoInternet->setHidden(showList);
    tableViewMoreApps->setHidden(!showList);
    // Offline and without rows, no cell will be filled to stop the spinner, so it is stopped here.
    if (!showList) {
        loadingProgress->stopAnimating();
        loadingProgress->setHidden(true);
    }
}

int MoreAppsViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    // The table asks for the count on each reload, which makes this the place where the notice and
    // the list are brought up to date.
    updateStateViews();
    return static_cast<int>(appsArray.size());
}

platform::graphics::ImagePtr MoreAppsViewController::getImageForRating(double averageRating) {
    auto name = MoreAppsTableViewCell::ratingImageName(averageRating);
    return name ? ui::NamedImages::imageNamed(*name, platform::foundation::Bundle::main()) : nullptr;
}

// Looks a name up in the bundle once and keeps the result, even a null one, so scrolling doesn't
// repeat the search for an image that isn't there.
platform::graphics::ImagePtr MoreAppsViewController::packagedImage(const std::string& name) {
    auto found = m_packagedImages.find(name);
    if (found == m_packagedImages.end())
        found = m_packagedImages
                    .emplace(name, ui::NamedImages::imageNamed(name, platform::foundation::Bundle::main()))
                    .first;
    return found->second;
}

// The data manager's entry wins over the fetched list; an id known to neither gives an empty
// string.
std::string MoreAppsViewController::getUrlScheme(long appId) {
    const std::string id = std::to_string(appId);
    if (auto info = VRNMoreAppsDataManager::sharedInstance().getAppInfoOfId(id)) return info->strScheme;
    if (const auto& apps = VRNMoreAppsDataFetcher::shared().arrMoreApps())
        for (const auto& item : *apps)
            if (item->strAppId == id) return item->strScheme;
    return {};
}

// The scheme is checked before it is joined to "://", so a string that isn't a plain app scheme
// never reaches canOpenURL.
bool MoreAppsViewController::isAppInstalled(long appId) const {
    const std::string scheme = getUrlScheme(appId);
    return VRNAppInfo::isPlainAppScheme(scheme) && ui::Application::shared().canOpenURL(scheme + "://");
}

std::shared_ptr<ui::TableViewCell>
MoreAppsViewController::tableViewCellForRowAtIndexPath(ui::TableView* tv, const ui::IndexPath& ip) {
    auto cell = std::static_pointer_cast<MoreAppsTableViewCell>(
        tv->dequeueReusableCell(MoreAppsTableViewCell::kIdentifier, ip));
    // A row beyond the current list gets the cell back unfilled instead of reading outside the
    // array.
    if (ip.item < 0 || static_cast<std::size_t>(ip.item) >= appsArray.size()) return cell;
    const StoreAppRecord& app = appsArray[static_cast<std::size_t>(ip.item)];
    // Also marks which app the cell now shows; the icon callback compares it with the name it was
    // started for.
    cell->accessibilityIdentifier = app.name;
    // A reused cell still holds the previous app's icon, so the placeholder goes in before the new
    // one is requested.
    cell->imgViewThumbnail->setImage(packagedImage("placeholder-for-more-apps"));
    if (!app.iconURL.empty()) {
        std::weak_ptr<ui::View> weakCell = cell;
        const std::string url = app.iconURL;
        platform::net::WebImageManager::shared().loadImageWithURL(
            url, 0,
            [weakCell, url, name = app.name](const platform::graphics::ImagePtr& image, const std::string&,
                                             const std::string&) {
                // By the time the icon arrives the cell may be gone or reused for another app; in
                // both cases the image is dropped, and a failed load leaves the placeholder.
                auto c = std::static_pointer_cast<MoreAppsTableViewCell>(weakCell.lock());
                if (c && image && c->accessibilityIdentifier == name) c->imgViewThumbnail->setImage(image);
            });
    }
    cell->btnGet->tag = ip.item;
    // Reused cells keep their old targets; without this one tap would also act on rows the cell
    // showed before.
    cell->btnGet->removeAllTargets();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Copied because the callback outlives the index path passed in.
    const int row = ip.item;
    cell->btnGet->addTarget(
        [weak, row](ui::Control&) {
            if (auto self = std::static_pointer_cast<MoreAppsViewController>(weak.lock()))
                self->btngetpressed(row);
        },
        ui::ControlEventTouchUpInside);
    cell->lblTitle->setText(app.name);
    // The real rating: its stars, number and count.
    cell->lblSubTitle->setText(MoreAppsTableViewCell::subtitleForRatingCount(app.userRatingCount));
    char rate[16];
    // The number is rounded to the nearest tenth while the stars round down: 4.46 reads "4.5"
    // beside four stars.
    std::snprintf(rate, sizeof rate, "%.1f", app.averageUserRating);
    cell->lblRateNo->setText(rate);
    const auto starsName = MoreAppsTableViewCell::ratingImageName(app.averageUserRating);
    auto stars = starsName ? packagedImage(*starsName) : nullptr;
    cell->imgRating->setImage(stars);
    cell->imgRating->setHidden(!stars);
    // Adding one to the row avoids subtracting from an unsigned size. With three apps, row 2 gives
    // 3 >= 3 and loses its divider.
    cell->viewDivider->setHidden(static_cast<std::size_t>(ip.item) + 1 >= appsArray.size());
    cell->setButtonTitleForInstalledApp(isAppInstalled(app.appId));
    // A filled row proves that the list has arrived, so the spinner's work is done.
    loadingProgress->stopAnimating();
    loadingProgress->setHidden(true);
    return cell;
}

void MoreAppsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tv, const ui::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    presentAppObjectAtIndexPath(ip);
}

// Runs after the cell was filled and replaces the title font set in didCreate. It reads the same
// text size and screen width as configureRowHeight, so wrapping matches the height the row was
// given.
void MoreAppsViewController::tableViewWillDisplayCell(ui::TableView*, ui::TableViewCell* cell,
                                                      const ui::IndexPath&) {
    if (auto* row = dynamic_cast<MoreAppsTableViewCell*>(cell)) {
        const auto category = ui::Application::shared().preferredContentSizeCategory();
        row->lblTitle->setFont(ui::PreferredFont::forTextStyle(ui::TextStyle::Subheadline, category));
        // Titles wrap at the sizes whose rows grow to hold them.
        row->titleWraps = rowHeightFor(category, ui::Screen::main().bounds().size.width) > kRowHeight;
        // Font and titleWraps change the title's height, and with it the place of the lines below.
        row->setNeedsLayout();
    }
}

void MoreAppsViewController::tableViewDidHighlightRowAtIndexPath(ui::TableView* tv, const ui::IndexPath& ip) {
    auto cell = tv->cellForRowAtIndexPath(ip);
    // The table has no cell for a row that isn't on screen, so there is nothing to animate.
    if (!cell) return;
    // Interaction stays allowed so that the press animation doesn't swallow the tap that started
    // it.
    ui::View::animateWithDuration(kPressDuration, 0, ui::AnimationOptionAllowUserInteraction, [cell] {
        cell->setTransform(platform::graphics::AffineTransform::scale(kPressedScale, kPressedScale));
    });
}

void MoreAppsViewController::tableViewDidUnhighlightRowAtIndexPath(ui::TableView* tv,
                                                                   const ui::IndexPath& ip) {
    auto cell = tv->cellForRowAtIndexPath(ip);
    if (!cell) return;
    // Goes back to the identity transform instead of scaling up, so repeated presses can't leave a
    // cell slightly off size.
    ui::View::animateWithDuration(kPressDuration, 0, ui::AnimationOptionAllowUserInteraction, [cell] {
        cell->setTransform(platform::graphics::AffineTransform::identity());
    });
}

// The row was fixed when the cell was filled and the list may have been replaced by a shorter one
// since, hence the check. An installed app is opened through its scheme; otherwise the button does
// what a tap on the row does.
void MoreAppsViewController::btngetpressed(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= appsArray.size()) return;
    const StoreAppRecord& app = appsArray[static_cast<std::size_t>(row)];
    if (isAppInstalled(app.appId)) {
        ui::Application::shared().openURL(getUrlScheme(app.appId) + "://");
        return;
    }
    presentAppObjectAtIndexPath(ui::IndexPath::forRow(row, 0));
}

// The common way to the store for row taps and for the button. didViewAppBlock is told first,
// whichever route follows: the product sheet where available, else the store's web page.
void MoreAppsViewController::presentAppObjectAtIndexPath(const ui::IndexPath& ip) {
    if (ip.item < 0 || static_cast<std::size_t>(ip.item) >= appsArray.size()) return;
    const StoreAppRecord& app = appsArray[static_cast<std::size_t>(ip.item)];
    if (didViewAppBlock) didViewAppBlock(app.appId);
    if (svc::StoreProductSheet::isAvailable()) {
        platform::foundation::Dictionary parameters{{svc::StoreProductSheet::kItemIdentifier,
                                                     platform::foundation::Value(std::to_string(app.appId))}};
        // The campaign token is added only together with an affiliate token; alone it is left out.
        if (!affiliateToken.empty()) {
            parameters["at"] = affiliateToken;
            if (!campaignToken.empty()) parameters[svc::StoreProductSheet::kCampaignToken] = campaignToken;
        }
        auto sheet = svc::StoreProductSheet::create();
        sheet->delegate = std::dynamic_pointer_cast<svc::StoreProductSheetDelegate>(shared_from_this());
        sheet->loadProductWithParameters(parameters);
        auto screen = svc::StoreProductSheetViewController::presentSheet(sheet, shared_from_this(), true);
        if (screen) screen->modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
        // Kept so that productViewControllerDidFinish can find the screen to dismiss; being weak,
        // it doesn't prolong the screen's life.
        m_sheetScreen = screen;
        return;
    }
    // An app id of 123 gives the configured base followed by "/app/id123?mt=8".
    ui::Application::shared().openURL(
        svc::BuildSettings::shared().string(svc::BuildSettings::kStoreWebBaseURL) + "/app/id" +
        std::to_string(app.appId) + "?mt=8");
}

// Dismisses only a screen that still exists and is still presented, so a finish reported after it
// has closed does nothing more than clear the reference.
void MoreAppsViewController::productViewControllerDidFinish(svc::StoreProductSheet&) {
    if (auto screen = m_sheetScreen.lock())
        if (screen->presentingViewController()) screen->dismissViewController(true);
    m_sheetScreen.reset();
}

void MoreAppsViewController::restoreNavigationBar() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(isPresenterNavHidden, true);
}

void MoreAppsViewController::btnCrossPressed() {
    // Comes before leaving, because it reaches the bar through navigationController(), which a
    // popped screen no longer has.
    restoreNavigationBar();
    if (isPresentedModally) {
        dismissViewController(true);
    } else if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}

} // namespace tintora
