/*
 * Builds a title label and an app list once in didCreate, then places both in layoutSubviews from
 * the cell's current bounds. The list starts where the title band ends, so both methods rely on
 * the same title height.
 */
#include "engagement/StoreCVCellVRNMoreApps.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Font;
using platform::graphics::Rect;

namespace {
constexpr double kListTitleHeight = 30;
}

void StoreCVCellVRNMoreApps::didCreate() {
    ui::CollectionViewCell::didCreate();
    lblTitle = ui::Label::create("More Apps");
    lblTitle->setFont(Font::boldSystemFont(17));
    lblTitle->accessibilityIdentifier = "lblTitle";
    contentView()->addSubview(lblTitle);
    vrnMoreAppsCV = VRNMoreAppsBaseCV::createList<VRNShopMoreAppsCV>(Rect{0, kListTitleHeight, 320, 80});
    vrnMoreAppsCV->accessibilityIdentifier = "vrnMoreAppsCV";
    contentView()->addSubview(vrnMoreAppsCV);
}

void StoreCVCellVRNMoreApps::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    const double titleX = VRNMoreAppsBaseCV::isPad() ? 35 : 10;
    lblTitle->setFrame(Rect{titleX, 0, w - titleX, kListTitleHeight});
    // The clamp keeps the height from going negative: a cell 20 high gives 20 - 30 = -10, so the
    // list gets 0.
    vrnMoreAppsCV->setFrame(Rect{0, kListTitleHeight, w, std::max(0.0, h - kListTitleHeight)});
}

void StoreCVCellVRNMoreApps::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    const auto insets = vrnMoreAppsCV->contentInset();
    // The resting offset is the negated inset: with a left inset of 35 the row starts at x = -35,
    // and an offset of 0 would leave that margin scrolled away.
    vrnMoreAppsCV->setContentOffset({-insets.left, -insets.top});
}

} // namespace tintora
