/*
 * Shows a section as a title, a subtitle and a promotion grid, with the cell standing between the
 * grid and the outer delegate. The views come from didCreate, and layout, binding and reuse
 * dereference them without a check. Binding makes the cell the grid's delegate before handing over
 * the items, so reports from the new list already have a receiver. Reports travel outward only
 * while the outer delegate is alive.
 */
#include "content/StoreCollectionCellPromotion.h"

#include "platform/graphics/Font.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

namespace ui = platform::ui;

void StoreCollectionCellPromotion::didCreate() {
    CollectionViewCell::didCreate();
    lblTitle = ui::Label::create("");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(20));
    lblTitle->setTextColor(ui::Color::white());
    contentView()->addSubview(lblTitle);
    lblSubTitle = ui::Label::create("");
    lblSubTitle->setFont(platform::graphics::Font::systemFont(13));
    lblSubTitle->setTextColor(ui::Color::white(1, 0.6));
    contentView()->addSubview(lblSubTitle);
    collectionView = StorePromotionCollectionView::create();
    contentView()->addSubview(collectionView);
}

void StoreCollectionCellPromotion::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const double x = ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad ? 35 : 10;
    lblTitle->setFrame(ui::Rect(x, 6, b.width() - 2 * x, 24));
    lblSubTitle->setFrame(ui::Rect(x, 30, b.width() - 2 * x, 18));
    // The grid begins at 52, below the subtitle that ends at 48, and leaves 4 points at the
    // bottom: a height of 256 gives 200. From 57 down the result is held at 1.
    collectionView->setFrame(ui::Rect(0, 52, b.width(), std::max(1.0, b.height() - 56)));
}

void StoreCollectionCellPromotion::setShopInfoSection(const SPShopInfoSectionPtr& section) {
    shopInfoSection = section;
    lblTitle->setText(section ? section->title : "");
    lblSubTitle->setText(section ? section->subtitle : "");
    accessibilityIdentifier = section ? section->title : "";
    collectionView->storeItemCollectionDelegate = std::static_pointer_cast<StoreItemCollectionDelegate>(
        std::static_pointer_cast<StoreCollectionCellPromotion>(
            std::static_pointer_cast<ui::View>(shared_from_this())));
    collectionView->setArrItems(section ? section->items : nullptr);
}

// Scrolls back to the start, which lies at the negative insets: a left inset of 10 means an x
// offset of -10, not 0. Texts and items stay until the next section is set.
void StoreCollectionCellPromotion::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    const auto inset = collectionView->contentInset();
    collectionView->setContentOffset({-inset.left, -inset.top});
}

void StoreCollectionCellPromotion::showDetailForItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeItemCollectionDelegate.lock()) d->showDetailForItem(item);
}

void StoreCollectionCellPromotion::getItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeItemCollectionDelegate.lock()) d->getItem(item);
}

// Forwarded only if the delegate says it answers this report; with an expired delegate or a no, it
// ends here.
void StoreCollectionCellPromotion::contentDidEmpty() {
    if (auto d = storeItemCollectionDelegate.lock(); d && d->answersContentDidEmpty()) d->contentDidEmpty();
}

} // namespace tintora
