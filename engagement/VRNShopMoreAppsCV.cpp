/*
 * Fills a horizontally scrolling row of app icons from the shared data manager's list, with no
 * fetch or callback in between, and opens the tapped app by its index in the row.
 */
#include "engagement/VRNShopMoreAppsCV.h"

#include "engagement/AppPlacement.h"
#include "engagement/VRNMoreAppsCVCell.h"
#include "engagement/VRNMoreAppsDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NamedImages.h"

namespace tintora {

namespace ui = platform::ui;

void VRNShopMoreAppsCV::initialization() {
    if (auto layout = flowLayout()) layout->scrollDirection = ui::ScrollDirection::Horizontal;
    VRNMoreAppsBaseCV::initialization();
}

void VRNShopMoreAppsCV::loadDataModel() {
    arrAllCellItemInfo = VRNMoreAppsDataManager::sharedInstance().arrAllAppInfos;
    reloadData();
}

platform::graphics::EdgeInsets VRNShopMoreAppsCV::getEdgeInsetForSection(int) {
    if (isPad()) return {0, 17, 0, 17};
    return {};
}

void VRNShopMoreAppsCV::adjustCellView(VRNMoreAppsCVCell& cell, const ui::IndexPath& ip) {
    cell.setBackgroundColor(platform::graphics::Color::fromBytes(0x34, 0xC7, 0x59));
    cell.adjustViews();
    auto info = appInfoAt(ip.item);
    // An icon name of abc loads abc_shop from the main bundle. Without an app at this index the
    // picture and the identifier are both emptied, so a reused cell keeps nothing of its previous
    // app.
    cell.imgViewThumbnail->setImage(
        info ? ui::NamedImages::imageNamed(info->strIconName + "_shop", platform::foundation::Bundle::main())
             : nullptr);
    cell.accessibilityIdentifier = info ? info->strAppName : std::string();
}

void VRNShopMoreAppsCV::didSelectItemAtIndexPath(const ui::IndexPath& ip) {
    if (auto info = appInfoAt(ip.item)) info->openAppWithPlacement(std::string(AppPlacement::kShop));
}

} // namespace tintora
