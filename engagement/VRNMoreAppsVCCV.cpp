/*
 * Fills a collection view from the shared fetcher and ties its header, footer and top bar to the
 * list's state. loadDataModel stores the records and reloads, and whether any arrived decides the
 * footer's size. The header is set up when the collection view asks for it, and its frame is kept
 * in sectionHeader, which the scroll handler compares with the offset to show or hide the bar.
 */
#include "engagement/VRNMoreAppsVCCV.h"

#include "engagement/AppPlacement.h"
#include "engagement/VRNMoreAppFooterView.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "platform/ui/Screen.h"
#include "ui/NotchDetector.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::EdgeInsets;
using platform::graphics::Font;
using platform::graphics::Rect;
using platform::graphics::Size;

void VRNMoreAppsVCCV::initialization() {
    VRNMoreAppsBaseCV::initialization();
    addSectionHeader();
}

std::string VRNMoreAppsVCCV::placement() const {
    return AppPlacement::kMoreApps;
}

void VRNMoreAppsVCCV::setTopBar(const std::shared_ptr<ui::View>& bar) {
    viewTopBar = bar;
    if (!bar) return;
    // Starts transparent because an unscrolled list still shows its own header.
    bar->setAlpha(0);
    if (NotchDetector::hasNotch()) bar->setFrame(Rect{0, 0, bar->frame().size.width, 88});
}

void VRNMoreAppsVCCV::loadDataModel() {
    // The fetcher may hold this completion until the node is read, so the list is captured weakly
    // and an answer that comes after it is gone does nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    VRNMoreAppsDataFetcher::shared().getMoreAppsInfo([weak](VRNMoreAppsDataFetcher::Apps apps) {
        auto self = std::static_pointer_cast<VRNMoreAppsVCCV>(weak.lock());
        if (!self) return;
        self->arrAllCellItemInfo.assign(apps.begin(), apps.end());
        self->reloadData();
    });
}

// A list 375 wide gets cells of 355 by about 118; on a pad, one 768 wide gets 718 by about 93.
Size VRNMoreAppsVCCV::getCellSizeForItemAtIndexPath(const ui::IndexPath&) {
    const double w = bounds().size.width;
    if (isPad()) return {w - 50, (w - 50) * 100 / 768};
    return {w - 20, (w - 20) * 100 / 300};
}

EdgeInsets VRNMoreAppsVCCV::getEdgeInsetForSection(int) {
    const bool notch = NotchDetector::hasNotch();
    return {notch ? 64.0 : 44.0, 10, notch ? 34.0 : 0.0, 10};
}

void VRNMoreAppsVCCV::adjustCellView(VRNMoreAppsCVCell& cell, const ui::IndexPath& ip) {
    adjustListCell(cell, ip, true);
}

void VRNMoreAppsVCCV::addSectionHeader() {
    VRNSelProjMoreApps::addSectionHeader();
    // The footer must be registered under the same identifier that the supplementary view method
    // dequeues it with.
    registerSupplementaryViewClass<VRNMoreAppFooterView>(ui::CollectionElementKindSectionFooter,
                                                         kFooterIdentifier);
}

std::shared_ptr<ui::CollectionReusableView> VRNMoreAppsVCCV::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView* cv, const std::string& kind, const ui::IndexPath& ip) {
    if (kind == ui::CollectionElementKindSectionFooter)
        return cv->dequeueReusableSupplementaryView(kind, kFooterIdentifier, ip);
    if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
    auto header = std::dynamic_pointer_cast<VRNMoreAppsSH>(
        cv->dequeueReusableSupplementaryView(kind, "VRNMoreAppsSH", ip));
    if (!header) return nullptr;
    header->labelHeader->setText("More Apps");
    header->labelHeader->setFont(Font::boldSystemFont(24));
    header->btnClose->setHidden(false);
    layoutHeader(*header, 10, edgeInsets.top);
    // Copied after layoutHeader has placed the header, since scrollViewDidScroll measures
    // sectionHeader.
    if (sectionHeader) sectionHeader->setFrame(header->frame());
    return header;
}

std::optional<Size>
VRNMoreAppsVCCV::collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView*,
                                                                     ui::CollectionViewLayout*, int) {
    // With an empty list, a screen 812 high and a top inset of 44 give a footer 768 high.
    if (!arrAllCellItemInfo.empty()) return Size{0, 0};
    const Size screen = ui::Screen::main().bounds().size;
    return Size{screen.width, screen.height - contentInset().top};
}

void VRNMoreAppsVCCV::scrollViewDidScroll(ui::ScrollView*) {
    if (!sectionHeader) return;
    const double headerBottom = sectionHeader->frame().origin.y + sectionHeader->frame().size.height;
    // The comparison is strict: with the header's bottom at 70, an offset of 70 keeps the bar
    // hidden and 71 shows it.
    hideTopBar(!(contentOffset().y > headerBottom));
}

void VRNMoreAppsVCCV::hideTopBar(bool hide) {
    auto bar = viewTopBar.lock();
    if (!bar) return;
    const double alpha = hide ? 0 : 1;
    // Scrolling calls this again and again; without this check each call would start another fade.
    if (bar->alpha() == alpha) return;
    ui::View::animateWithDuration(kTopBarFadeDuration, [bar, alpha] { bar->setAlpha(alpha); });
}

} // namespace tintora
