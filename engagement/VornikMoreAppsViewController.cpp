/*
 * Looks up apps in the store's service, lists them in a table and opens the store page of the one
 * chosen. The loadAppsWith... methods differ in the request they build and meet in the
 * three-argument loadAppsWithPath, which sends it through loadRequestPath and hands the collected
 * records to setAppsArray. The row count, the cells and the taps index the filtered list from
 * compatibleAppsArray, so a row number means the same app in each while the records and filters
 * stay unchanged. viewDidLoad builds the table and the title label before it starts the first
 * lookup, because the lookup's progress and result are written to them.
 */
#include "engagement/VornikMoreAppsViewController.h"

#include "device/NotchDetector.h"
#include "engagement/StoreAppCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/screens/StoreProductSheetViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tintora {

namespace ui = platform::ui;
namespace svc = platform::services;
namespace log = platform::foundation::log;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Rect;

namespace {

constexpr double kTopBarHeight = 64;
constexpr double kNotchTopBarExtra = 44;

// The comma goes before each entry once there is text, so 12 and 34 give "12,34" and an empty list
// gives an empty string.
std::string joinIdentifiers(const std::vector<std::string>& list) {
    std::string joined;
    for (const auto& s : list)
        joined += (joined.empty() ? "" : ",") + s;
    return joined;
}

// std::stol throws when the setting is empty, does not start with a number or is out of range.
// Each case becomes nullopt, so a bad setting doesn't stop the list from loading.
std::optional<long> ownStoreIdentifier() {
    try {
        return std::stol(svc::BuildSettings::shared().string(svc::BuildSettings::kStoreAppIdentifier));
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// The first variable that is set and not empty decides, in the order POSIX gives them; the later
// ones are not tried even if its value yields no code. Letters are read up to the first other
// character and lowercased: "en_US.UTF-8" gives "en", while "C" and "POSIX" give an empty string
// because a code must have two or three letters.
std::string VornikMoreAppsViewController::currentLanguageCode() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string code;
        // The casts to unsigned char are needed because std::isalpha and std::tolower are
        // undefined for negative char values.
        for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (code.size() < 2 || code.size() > 3 || code == "c") return {};
        return code;
    }
    return {};
}

void VornikMoreAppsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(kScreenTitle);
    auto root = view();
    root->setBackgroundColor(Color::fromBytes(0x1E, 0x1E, 0x1E));
    root->accessibilityIdentifier = "vornikMoreApps";
    const Rect bounds = root->bounds();
    // The bar is 64 points high, or 108 with a notch, and the table starts right below it. The
    // back button and the title take its lowest 44 points, from 20 or 64 down.
    const double barHeight = kTopBarHeight + (NotchDetector::hasNotch() ? kNotchTopBarExtra : 0);

    tableView = ui::TableView::create(Rect{0, barHeight, bounds.size.width, bounds.size.height - barHeight});
    tableView->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    tableView->setBackgroundColor(Color::clear());
    tableView->rowHeight = kRowHeight;
    tableView->accessibilityIdentifier = "tableView";
    // No separators below the last row.
    tableView->tableFooterView = ui::View::create(Rect{0, 0, bounds.size.width, 1});
    tableView->tableFooterView->setBackgroundColor(Color::clear());
    tableView->registerCellClass<StoreAppCell>("Cell");
    root->addSubview(tableView);

    topView = ui::View::create(Rect{0, 0, bounds.size.width, barHeight});
    topView->setBackgroundColor(Color::fromBytes(0x2A, 0x2A, 0x2A));
    topView->autoresizingMask = ui::FlexibleWidth;
    topView->accessibilityIdentifier = "topView";
    root->addSubview(topView);
    auto back = ui::Button::create(ui::ButtonType::Custom, Rect{8, barHeight - 44, 60, 44});
    back->setTitle("Back");
    back->setTitleColor(Color::white());
    back->accessibilityIdentifier = "Back";
    // The screen owns the view that owns this button, so a strong pointer in the action would form
    // a cycle and keep the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    back->addTarget(
        [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<VornikMoreAppsViewController>(weak.lock())) self->Back();
        },
        ui::ControlEventTouchUpInside);
    topView->addSubview(back);
    // Leaving 72 points free on both sides clears the back button, which ends at 68, and keeps the
    // title centred on the page.
    header = ui::Label::create("", Rect{72, barHeight - 44, bounds.size.width - 144, 44});
    header->setFont(Font::boldSystemFont(17));
    header->setTextColor(Color::white());
    header->setTextAlignment(ui::TextAlignment::Center);
    header->autoresizingMask = ui::FlexibleWidth;
    header->accessibilityIdentifier = "header";
    topView->addSubview(header);

    log::debug("Yes ViewDidLoad");
    loadAppsWithArtistId(
        static_cast<long>(svc::BuildSettings::shared().integer(svc::BuildSettings::kArtistIdentifier)),
        nullptr);
    updateTitle();
}

void VornikMoreAppsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto& app = ui::Application::shared();
    // Holds whether the bar was hidden before this screen appeared, so true means hidden.
    // viewWillDisappear puts that state back, which is why it must be read before the bar is
    // hidden here.
    boolShouldShowStatusBar = app.isStatusBarHidden();
    app.setStatusBarHidden(true);
}

void VornikMoreAppsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(boolShouldShowStatusBar);
}

void VornikMoreAppsViewController::loadAppsWithPath(const std::string& path, LoadCompletion completion) {
    loadAppsWithPath(path, std::string(), std::move(completion));
}

void VornikMoreAppsViewController::loadAllAppsWithArtistId(long artistId, LoadCompletion completion) {
    loadAppsWithArtistId(artistId, std::move(completion));
}

void VornikMoreAppsViewController::loadAppsWithArtistId(long artistId, LoadCompletion completion) {
    // "Results" is only the fallback title: it shows when the answer names no artist.
    loadAppsWithPath("lookup?id=" + std::to_string(artistId), "Results", std::move(completion));
}

void VornikMoreAppsViewController::loadAppsWithAppIds(const std::vector<std::string>& appIds,
                                                      LoadCompletion completion) {
    loadAppsWithPath("lookup?id=" + joinIdentifiers(appIds), "Results", std::move(completion));
}

void VornikMoreAppsViewController::loadAppsWithBundleIds(const std::vector<std::string>& bundleIds,
                                                         LoadCompletion completion) {
    loadAppsWithPath("lookup?bundleId=" + joinIdentifiers(bundleIds), "Results", std::move(completion));
}

void VornikMoreAppsViewController::loadAppsWithSearchTerm(const std::string& term,
                                                          LoadCompletion completion) {
    // The encoded term goes into the request, where a bare & would start a new parameter; the term
    // as typed becomes the fallback title.
    loadAppsWithPath("search?term=" + platform::foundation::URL::percentEncode(
                                          term, platform::foundation::URL::Part::QueryItem),
                     term, std::move(completion));
}

void VornikMoreAppsViewController::loadRequestPath(const std::string& path,
                                                   StoreAppsLookup::Completion completion) {
    // The language code is added to the path here, so callers pass a path without it. The
    // completion may be empty.
    m_lookup.load(StoreAppsLookup::requestPath(path, currentLanguageCode()),
                  [completion = std::move(completion)](std::optional<platform::foundation::Array> results,
                                                       std::optional<svc::ServiceError> error) {
                      if (error)
                          log::info("Connection error");
                      else
                          log::debug("Returning Array " + std::to_string(results ? results->size() : 0));
                      if (completion) completion(std::move(results), error);
                  });
}

// Shows the loading title, then ends in one of three ways. If the screen is gone, the completion
// gets false even when the lookup succeeded. On an error or a missing result the title becomes
// "Error" and the earlier rows stay. Otherwise the records replace the old ones and the completion
// gets true. A false result can come without an error, so callers should test the flag first.
void VornikMoreAppsViewController::loadAppsWithPath(const std::string& path, const std::string& title,
                                                    LoadCompletion completion) {
    isLoading = true;
    defaultTitle = title;
    updateTitle();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    loadRequestPath(
        path, [weak, completion = std::move(completion)](std::optional<platform::foundation::Array> results,
                                                         std::optional<svc::ServiceError> error) {
            auto self = std::static_pointer_cast<VornikMoreAppsViewController>(weak.lock());
            if (!self) {
                if (completion) completion(false, error);
                return;
            }
            // Cleared before updateTitle runs, which would otherwise keep showing "Loading...".
            self->isLoading = false;
            if (error || !results) {
                self->defaultTitle = "Error";
                log::info("Total Apps: err " + (error ? error->description() : std::string()));
                self->updateTitle();
                if (completion) completion(false, error);
                return;
            }
            auto collected = StoreAppsLookup::collect(*results, ownStoreIdentifier());
            if (!collected.artistName.empty()) self->defaultTitle = collected.artistName;
            log::debug("Total Apps: " + std::to_string(collected.apps.size()));
            self->setAppsArray(std::move(collected.apps));
            self->updateTitle();
            if (completion) completion(true, std::nullopt);
        });
}

// The table gets its data source and delegate here rather than in viewDidLoad, so it has no rows
// before the first call. If the view is not loaded yet, only the records are stored.
// shared_from_this needs the screen to be held by a shared pointer, as create() returns it.
void VornikMoreAppsViewController::setAppsArray(std::vector<StoreAppRecord> apps) {
    m_apps = std::move(apps);
    if (tableView) {
        tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
        tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
        tableView->reloadData();
    }
}

void VornikMoreAppsViewController::setShouldShowIncompatibleApps(bool show) {
    m_showIncompatible = show;
    if (tableView) tableView->reloadData();
}

void VornikMoreAppsViewController::setBlockedApps(std::vector<std::string> blocked) {
    m_blocked = std::move(blocked);
    if (tableView) tableView->reloadData();
}

void VornikMoreAppsViewController::setPageTitle(const std::string& title) {
    m_pageTitle = title;
    updateTitle();
}

void VornikMoreAppsViewController::updateTitle() {
    if (!header) return;
    if (isLoading) {
        header->setText("Loading...");
        return;
    }
    // A page title set by the caller wins over defaultTitle, whether that holds a fallback, the
    // artist's name or "Error".
    header->setText(m_pageTitle.empty() ? defaultTitle : m_pageTitle);
}

std::vector<StoreAppRecord> VornikMoreAppsViewController::compatibleAppsArray() const {
    if (m_showIncompatible) return m_apps;
    std::vector<StoreAppRecord> shown;
    for (const auto& app : m_apps) {
        if (!app.isCompatible) continue;
        // A blocked entry may be a store number or a bundle identifier: "12" blocks the app whose
        // appId is 12. The match is exact, so case and spaces count.
        const bool blocked = std::any_of(m_blocked.begin(), m_blocked.end(), [&](const std::string& b) {
            return b == std::to_string(app.appId) || b == app.bundleId;
        });
        if (!blocked) shown.push_back(app);
    }
    return shown;
}

// With no affiliate token the result holds just the app's number as text, even if a campaign token
// is set.
platform::foundation::Dictionary
VornikMoreAppsViewController::productParameters(const StoreAppRecord& app) const {
    platform::foundation::Dictionary parameters{
        {svc::StoreProductSheet::kItemIdentifier, platform::foundation::Value(std::to_string(app.appId))}};
    // A campaign token goes only with an affiliate token.
    if (!affiliateToken.empty()) {
        parameters["at"] = affiliateToken;
        if (!campaignToken.empty()) parameters[svc::StoreProductSheet::kCampaignToken] = campaignToken;
    }
    return parameters;
}

void VornikMoreAppsViewController::presentAppObjectAtIndexPath(const ui::IndexPath& indexPath) {
    // This list is a copy and has to live until the end of the method, because app refers into it.
    // A didViewAppBlock that changes the filters or the records therefore leaves app valid.
    const auto shown = compatibleAppsArray();
    if (indexPath.item < 0 || static_cast<std::size_t>(indexPath.item) >= shown.size()) return;
    const StoreAppRecord& app = shown[static_cast<std::size_t>(indexPath.item)];
    // Called before the way of opening is chosen, so it reports the app for both the product sheet
    // and the web page.
    if (didViewAppBlock) didViewAppBlock(app.appId);
    if (svc::StoreProductSheet::isAvailable()) {
        auto sheet = svc::StoreProductSheet::create();
        sheet->delegate = std::dynamic_pointer_cast<svc::StoreProductSheetDelegate>(shared_from_this());
        sheet->loadProductWithParameters(productParameters(app));
        m_sheetScreen = svc::StoreProductSheetViewController::presentSheet(sheet, shared_from_this(), true);
        return;
    }
    // For app 12 the path after the base address is "/app/id12?mt=8".
    const std::string link = svc::BuildSettings::shared().string(svc::BuildSettings::kStoreWebBaseURL) +
                             "/app/id" + std::to_string(app.appId) + "?mt=8";
    ui::Application::shared().openURL(link);
}

void VornikMoreAppsViewController::Back() {
    dismissViewController(true);
}

int VornikMoreAppsViewController::tableViewNumberOfRowsInSection(ui::TableView*, int) {
    return static_cast<int>(compatibleAppsArray().size());
}

std::shared_ptr<ui::TableViewCell>
VornikMoreAppsViewController::tableViewCellForRowAtIndexPath(ui::TableView* tv, const ui::IndexPath& ip) {
    auto cell = std::static_pointer_cast<StoreAppCell>(tv->dequeueReusableCell("Cell", ip));
    const auto shown = compatibleAppsArray();
    if (ip.item >= 0 && static_cast<std::size_t>(ip.item) < shown.size())
        cell->setApp(shown[static_cast<std::size_t>(ip.item)]);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Assigned anew each time the cell is handed out, so a reused cell's button opens its present
    // row and not its former one. The weak pointer keeps the cell from holding the screen.
    cell->onAccessoryButton = [weak, ip] {
        if (auto self = std::static_pointer_cast<VornikMoreAppsViewController>(weak.lock()))
            self->presentAppObjectAtIndexPath(ip);
    };
    return cell;
}

void VornikMoreAppsViewController::tableViewWillDisplayCell(ui::TableView*, ui::TableViewCell* cell,
                                                            const ui::IndexPath&) {
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void VornikMoreAppsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tv,
                                                                    const ui::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    presentAppObjectAtIndexPath(ip);
}

// The sheet's screen is held weakly and may be gone already, or no longer be presented; it is
// dismissed only if neither is so.
void VornikMoreAppsViewController::productViewControllerDidFinish(svc::StoreProductSheet&) {
    if (auto screen = m_sheetScreen.lock())
        if (screen->presentingViewController()) screen->dismissViewController(true);
    m_sheetScreen.reset();
}

} // namespace tintora
