/*
 * Lists apps fetched from a database under one header and opens an app when its row or button is
 * tapped. loadDataModel asks the shared fetcher for the apps and, when some arrive, replaces
 * arrAllCellItemInfo and reloads; adjustCellView then fills each cell through adjustListCell. Taps
 * on a row and on its button meet in openAppOfIndex, which looks the app up by index and passes on
 * placement(). The sectionHeader member supplies the header's height here, while the header handed
 * to the collection view is dequeued and laid out on its own.
 */
#include "engagement/VRNSelProjMoreApps.h"

#include "device/NotchDetector.h"
#include "engagement/AppPlacement.h"
#include "engagement/VRNMoreAppsDataFetcher.h"
#include "engagement/VRNMoreAppsVCCVCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::EdgeInsets;
using platform::graphics::Font;
using platform::graphics::Rect;
using platform::graphics::Size;

void VRNSelProjMoreApps::initialization() {
    VRNMoreAppsBaseCV::initialization();
    addSectionHeader();
}

VRNMoreAppsBaseCV::CellFactory VRNSelProjMoreApps::getCellNib() {
    return [] { return ui::make<VRNMoreAppsVCCVCell>(Rect{}); };
}

std::string VRNSelProjMoreApps::placement() const {
    return AppPlacement::kShareScreen;
}

void VRNSelProjMoreApps::loadDataModel() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The weak pointer lets the list be destroyed while the fetch is running; the callback then
    // does nothing. The cast back is valid because the pointer was taken from this very object.
    VRNMoreAppsDataFetcher::shared().getMoreAppsInfo([weak](VRNMoreAppsDataFetcher::Apps apps) {
        auto self = std::static_pointer_cast<VRNSelProjMoreApps>(weak.lock());
        if (!self) return;
        // Set before the early return, so an empty answer turns the flag off even though the old
        // rows stay.
        self->m_shouldShowMoreApps = !apps.empty();
        // Without apps the list keeps what it showed.
        if (apps.empty()) return;
        self->arrAllCellItemInfo.assign(apps.begin(), apps.end());
        self->reloadData();
    });
}

// Rows keep one shape at different list widths: 300 to 100 on the phone, 520 to 100 on the pad. A
// phone list 320 points wide gets rows of 300 by 100, a pad list 768 wide gets 718 by about 138.
// The 20 and 50 points taken off equal the two side insets from getEdgeInsetForSection, so change
// both together.
Size VRNSelProjMoreApps::getCellSizeForItemAtIndexPath(const ui::IndexPath&) {
    const double w = bounds().size.width;
    if (isPad()) return {w - 50, (w - 50) * 100 / 520};
    return {w - 20, (w - 20) * 100 / 300};
}

EdgeInsets VRNSelProjMoreApps::getEdgeInsetForSection(int) {
    // On the pad a row is 50 points narrower than the list: 10-point sides leave 30 points
    // that a one-item line centres in every row but the last, which would stand 15 points
    // left of the others. Sides of 25 hold every row where the others stand.
    const double side = isPad() ? 25 : 10;
    return {0, side, NotchDetector::hasNotch() ? 34.0 : 0.0, side};
}

void VRNSelProjMoreApps::addSectionHeader() {
    registerSupplementaryViewClass<VRNMoreAppsSH>(ui::CollectionElementKindSectionHeader, "VRNMoreAppsSH");
    sectionHeader = ui::make<VRNMoreAppsSH>(Rect{0, 0, bounds().size.width, VRNMoreAppsSH::kHeight});
    if (auto layout = flowLayout()) {
        layout->sectionInset = {};
        layout->headerReferenceSize = {bounds().size.width, sectionHeader->bounds().size.height};
        layout->invalidateLayout();
    }
}

std::optional<Size>
VRNSelProjMoreApps::collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView*,
                                                                        ui::CollectionViewLayout*, int) {
    return Size{bounds().size.width,
                sectionHeader ? sectionHeader->bounds().size.height : VRNMoreAppsSH::kHeight};
}

// Places the label by its centre, so its text must be measured first: a 120-point label on the pad
// is centred at 25 + 60 = 85. The header then starts at 15 on the pad and at 0 on the phone and
// runs to the list's right edge, 753 points wide in a 768-point pad list.
void VRNSelProjMoreApps::layoutHeader(VRNMoreAppsSH& header, double labelLeftOnPhone, double top) {
    const double listW = bounds().size.width;
    header.setFrame(Rect{0, top, listW - 2 * edgeInsets.left, header.bounds().size.height});
    header.labelHeader->sizeToFit();
    const double labelW = header.labelHeader->bounds().size.width;
    const double left = isPad() ? 25 : labelLeftOnPhone;
    auto centre = header.labelHeader->center();
    centre.x = left + labelW / 2;
    header.labelHeader->setCenter(centre);
    const double x = isPad() ? 15 : 0;
    auto frame = header.frame();
    frame.origin.x = x;
    frame.size.width = listW - x;
    header.setFrame(frame);
}

std::shared_ptr<ui::CollectionReusableView>
VRNSelProjMoreApps::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView* cv,
                                                                    const std::string& kind,
                                                                    const ui::IndexPath& ip) {
    if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
    auto header = std::dynamic_pointer_cast<VRNMoreAppsSH>(
        cv->dequeueReusableSupplementaryView(kind, "VRNMoreAppsSH", ip));
    if (!header) return nullptr;
    header->labelHeader->setText("More Apps");
    header->labelHeader->setFont(Font::named("Roboto-Bold", 24));
    header->btnClose->setHidden(true);
    layoutHeader(*header, 0, header->frame().origin.y);
    return header;
}

void VRNSelProjMoreApps::adjustListCell(VRNMoreAppsCVCell& base, const ui::IndexPath& ip, bool remoteRating) {
    auto* cell = dynamic_cast<VRNMoreAppsVCCVCell*>(&base);
    auto info = appInfoAt(ip.item);
    if (!cell || !info) return;
    cell->adjustViews();
    auto item = std::dynamic_pointer_cast<VRNMoreAppItem>(info);
    std::weak_ptr<ui::View> weakCell = cell->weak_from_this();
    const std::string name = info->strAppName;
    // The identifier doubles as the mark of the app the cell now shows. It is set before the image
    // requests because their callbacks compare it with the name they were started for.
    cell->accessibilityIdentifier = name;
    if (item) {
        platform::net::WebImageManager::shared().loadImageWithURL(
            item->getIconPath(), 0,
            [weakCell, name](const platform::graphics::ImagePtr& image, const std::string&,
                             const std::string&) {
                auto c = std::static_pointer_cast<VRNMoreAppsVCCVCell>(weakCell.lock());
                // A failed load leaves the picture; a reused cell only takes its own app's.
                if (c && image && c->accessibilityIdentifier == name) c->imgViewThumbnail->setImage(image);
            });
    } else {
        cell->imgViewThumbnail->setImage(info->imgIcon);
    }
    cell->setButtonTitleForInstalledApp(info->isAppInstalled());
    cell->viewDivider->setHidden(ip.item >= intNumberOfCellItems - 1);
    cell->btnGet->tag = ip.item;
    // A reused cell still carries the action from its previous use; without clearing, actions
    // would pile up and one tap would open the app several times.
    cell->btnGet->removeAllTargets();
    std::weak_ptr<ui::View> weak = weak_from_this();
    cell->btnGet->addTarget(
        [weak](ui::Control& sender) {
            if (auto self = std::static_pointer_cast<VRNSelProjMoreApps>(weak.lock()))
                self->btngetpressed(sender);
        },
        ui::ControlEventTouchUpInside);
    if (remoteRating && item) {
        // Hidden before the request, so that an answer delivered at once can show the number
        // again. If the picture fails to load, the number stays hidden.
        cell->lblRateNo->setHidden(true);
        platform::net::WebImageManager::shared().loadImageWithURL(
            item->getRatingIconPath(), 0,
            [weakCell, name](const platform::graphics::ImagePtr& image, const std::string&,
                             const std::string&) {
                auto c = std::static_pointer_cast<VRNMoreAppsVCCVCell>(weakCell.lock());
                if (!c || !image || c->accessibilityIdentifier != name) return;
                c->imgRating->setImage(image);
                c->lblRateNo->setHidden(false);
            });
    } else {
        // A rating of 4.5 picks the packaged picture vrnmoreapps_rating_4.5_Star.
        cell->imgRating->setImage(ui::NamedImages::imageNamed(
            "vrnmoreapps_rating_" + info->strRating + "_Star", platform::foundation::Bundle::main()));
    }
    cell->lblTitle->setText(info->strAppName);
    cell->lblSubTitle->setText(info->strDesc);
    cell->lblRateNo->setText(info->strRating);
}

void VRNSelProjMoreApps::adjustCellView(VRNMoreAppsCVCell& cell, const ui::IndexPath& ip) {
    adjustListCell(cell, ip, false);
}

void VRNSelProjMoreApps::btngetpressed(ui::Control& sender) {
    openAppOfIndex(sender.tag);
}

void VRNSelProjMoreApps::openAppOfIndex(long index) {
    // An index without an app opens nothing. A subclass can override placement() and keep this tap
    // handling.
    if (auto info = appInfoAt(index)) info->openAppWithPlacement(placement());
}

} // namespace tintora
