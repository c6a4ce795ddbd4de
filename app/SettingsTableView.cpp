/*
 * Presents the settings as two fixed sections of rows and carries out the action of a tapped row.
 * Titles, icons and row counts come from static tables, while the tap handler picks the action by
 * section and row constants. Web pages, sharing and feedback mail go to a weakly held delegate;
 * the write-review page is opened directly through the application. The list is its own data
 * source and delegate, wired up in didCreate.
 */
#include "app/SettingsTableView.h"

#include "app/ProductPages.h"
#include "app/SettingsTableViewCell.h"
#include "engagement/EventTracker.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

using namespace platform::ui;

namespace {
struct RowInfo {
    const char* title;
    const char* icon;
};
// A row's position here sets its title and icon, but its action comes from the row constants in
// tableViewDidSelectRowAtIndexPath. Moving a row means changing both, or a title will trigger
// another row's action.
constexpr RowInfo kGeneralRows[] = {
    {"Tutorial", "st_tutorial"}, {"Share App", "st_shareApp"}, {"Rate us on App Store", "st_rateUS"}};
constexpr RowInfo kSupportRows[] = {{"Contact Support", "st_contact"},
                                    {"FAQ", "st_faq"},
                                    {"Privacy Policy", "st_privacy"},
                                    {"Terms of Service", "st_terms"}};
// Indexed directly by section number, so the order must follow the section constants.
constexpr const char* kSectionTitles[] = {"GENERAL", "SUPPORT"};

// Returns null for an unknown section or a row outside its table; titleFor and iconFor turn that
// into an empty string. The pointer refers to static data and needs no freeing.
const RowInfo* rowInfo(int section, int row) {
    if (section == SettingsSectionGeneral && row >= 0 && row < int(std::size(kGeneralRows)))
        return &kGeneralRows[row];
    if (section == SettingsSectionSupport && row >= 0 && row < int(std::size(kSupportRows)))
        return &kSupportRows[row];
    return nullptr;
}
} // namespace

void SettingsTableView::didCreate() {
    TableView::didCreate();
    // Needs a shared_ptr that already owns the list, so this can't be done in a constructor.
    auto self = std::static_pointer_cast<SettingsTableView>(shared_from_this());
    setDelegate(self);
    setDataSource(self);
    // The identifier must be registered before the first row is dequeued under it.
    registerCell(SettingsTableViewCell::kReuseIdentifier, [] {
        return make<SettingsTableViewCell>(TableViewCellStyle::Default,
                                           SettingsTableViewCell::kReuseIdentifier);
    });
    setBackgroundColor(Color::clear());
}

std::string SettingsTableView::titleFor(int section, int row) {
    auto* r = rowInfo(section, row);
    return r ? r->title : "";
}

std::string SettingsTableView::iconFor(int section, int row) {
    auto* r = rowInfo(section, row);
    return r ? r->icon : "";
}

// Must match the number of entries in kSectionTitles.
int SettingsTableView::numberOfSectionsInTableView(TableView*) {
    return 2;
}

// Counts come from the tables, so a row added there is shown without a change here. An unknown
// section has no rows.
int SettingsTableView::tableViewNumberOfRowsInSection(TableView*, int section) {
    return section == SettingsSectionGeneral   ? int(std::size(kGeneralRows))
           : section == SettingsSectionSupport ? int(std::size(kSupportRows))
                                               : 0;
}

std::shared_ptr<TableViewCell> SettingsTableView::tableViewCellForRowAtIndexPath(TableView* tv,
                                                                                 const IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(
        tv->dequeueReusableCell(SettingsTableViewCell::kReuseIdentifier, ip));
    // If the dequeued cell is not of the expected class, a plain empty cell stands in, so the
    // table still gets one.
    if (!cell) return TableViewCell::create();
    // A reused row starts square and separated, whatever it was before.
    cell->lblText->setTextAlignment(TextAlignment::Left);
    cell->contentView()->setBackgroundColor(Color(0.17, 0.17, 0.18, 0.57));
    cell->viewSeparator->setHidden(false);
    cell->setClipsToBounds(true);
    cell->setCornerRadius(0);
    cell->maskedCorners = AllCorners;
    cell->imgViewArrow->setHidden(false);
    // GENERAL has three rows, so last is 2: row 0 gets rounded top corners, row 1 stays square and
    // row 2 gets rounded bottom corners, which makes the section look like one card.
    const int last = tableViewNumberOfRowsInSection(tv, ip.section) - 1;
    if (ip.row() == 0) {
        cell->viewSeparator->setHidden(true);
        cell->setCornerRadius(kOuterCornerRadius);
        cell->maskedCorners = MinXMinYCorner | MaxXMinYCorner;
    }
    if (ip.row() == last) {
        cell->setCornerRadius(kOuterCornerRadius);
        // In a section with one row, that row is both first and last, so the top corners set above
        // are kept and all four end up rounded. Otherwise the mask starts from 0 and holds the
        // bottom two.
        cell->maskedCorners = (ip.row() == 0 ? cell->maskedCorners : 0u) | MinXMaxYCorner | MaxXMaxYCorner;
    }
    cell->lblText->setText(titleFor(ip.section, ip.row()));
    cell->imgView->setImage(
        NamedImages::imageNamed(iconFor(ip.section, ip.row()), platform::foundation::Bundle::main()));
    // The row's title doubles as its identifier, so rewording a title also changes what UI tests
    // must look for.
    cell->accessibilityIdentifier = titleFor(ip.section, ip.row());
    return cell;
}

std::optional<double> SettingsTableView::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) {
    return kRowHeight;
}

std::optional<double> SettingsTableView::tableViewHeightForHeaderInSection(TableView*, int) {
    return kHeaderHeight;
}

std::optional<double> SettingsTableView::tableViewHeightForFooterInSection(TableView*, int) {
    return kFooterHeight;
}

// Builds a new header on each call, as wide as the table is at that moment.
ViewPtr SettingsTableView::tableViewViewForHeaderInSection(TableView* tv, int section) {
    auto header = View::create(Rect(0, 0, tv->bounds().width(), kHeaderHeight));
    header->setBackgroundColor(Color::clear());
    // A section number outside the titles gives an empty label instead of reading past the array.
    auto label = Label::create(section >= 0 && section < 2 ? kSectionTitles[section] : "",
                               Rect(0, 0, tv->bounds().width(), kHeaderHeight));
    label->setFont(platform::graphics::Font::systemFont(11));
    label->setTextColor(Color(0.62, 0.62, 0.64, 1));
    header->addSubview(label);
    return header;
}

// No view is supplied; the footer still takes up kFooterHeight as a gap.
ViewPtr SettingsTableView::tableViewViewForFooterInSection(TableView*, int) {
    return nullptr;
}

void SettingsTableView::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Done first, so the highlight fades whichever branch returns below.
    tv->deselectRowAtIndexPath(ip, true);
    // Locked once and held for the whole call, so the delegate can't be destroyed between the
    // check and its use.
    auto delegate = settingDelegate.lock();
    if (ip.section == SettingsSectionGeneral) {
        switch (ip.row()) {
        case GeneralRowTutorial:
            // Recorded before the delegate is checked, so the tap counts even when no page can be
            // opened.
            EventTracker::tagEvent(kTutorialEvent);
            if (delegate) delegate->openWebPage(ProductPages::page(ProductPages::kTutorialPath));
            return;
        case GeneralRowShareApp: {
            if (!delegate) return;
            // Stays empty when the table has no cell for the row, and the delegate must then share
            // without an anchor.
            std::optional<Rect> anchor;
            // The row where it shows in the screen's root view (the list's parent): the sheet
            // points at the row wherever the list sits and however far it has scrolled.
            if (auto cell = tv->cellForRowAtIndexPath(ip)) {
                if (auto* root = tv->superview()) {
                    anchor = cell->convertRectTo(cell->bounds(), root);
                } else {
                    auto f = cell->frame();
                    anchor = Rect(f.x(), f.y() + kRowHeight, f.width(), f.height());
                }
            }
            delegate->shareApp(anchor);
            return;
        }
        // Needs no delegate, so this row works even when none is set.
        case GeneralRowRate:
            // The store's own write-review page; it leaves "IsRated" as it is.
            Application::shared().openURL(ProductPages::writeReviewURL());
            return;
        default:
            return;
        }
    }
    // All the support rows act through the delegate, so one check here covers the four cases
    // below.
    if (ip.section != SettingsSectionSupport || !delegate) return;
    switch (ip.row()) {
    case SupportRowContact:
        delegate->sendFeedbackMail();
        return;
    case SupportRowFAQ:
        delegate->openWebPage(ProductPages::page(ProductPages::kSupportPath));
        return;
    case SupportRowPrivacy:
        delegate->openWebPage(ProductPages::page(ProductPages::kPrivacyPath));
        return;
    case SupportRowTerms:
        delegate->openWebPage(ProductPages::page(ProductPages::kTermsPath));
        return;
    default:
        return;
    }
}

} // namespace tintora
