/*
 * Builds a titled row whose item grid reports to the row itself, which hands each report on to its
 * own delegate. The label and grid are made in didCreate, and the other methods use them
 * unchecked, so creation must come first. Binding a section then fills both, and a reused row
 * keeps its old section until the next binding.
 */
#include "content/StoreCollectionCellDefault.h"

#include "platform/graphics/Font.h"
#include "platform/ui/DeviceProfile.h"

namespace tintora {

namespace ui = platform::ui;

void StoreCollectionCellDefault::didCreate() {
    CollectionViewCell::didCreate();
    lblTitle = ui::Label::create("");
    lblTitle->setFont(platform::graphics::Font::boldSystemFont(20));
    lblTitle->setTextColor(ui::Color::white());
    contentView()->addSubview(lblTitle);
    collectionView = StoreDefaultCollectionView::create();
    contentView()->addSubview(collectionView);
}

void StoreCollectionCellDefault::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const bool pad = ui::DeviceProfile::current().idiom == ui::UserInterfaceIdiom::Pad;
    lblTitle->setFrame(ui::Rect(pad ? 35 : StoreDefaultCollectionView::spacing(), 8, b.width() - 40, 26));
    // The grid starts at 40 and leaves 8 points below it: a height of 200 gives 152. At 48 or less
    // the height stays at 1, never zero or negative.
    collectionView->setFrame(ui::Rect(0, 40, b.width(), std::max(1.0, b.height() - 48)));
}

// A null section blanks the title and gives the grid a null list. The cell must already be owned
// by a shared_ptr, as shared_from_this needs an owner.
void StoreCollectionCellDefault::setShopInfoSection(const SPShopInfoSectionPtr& section) {
    shopInfoSection = section;
    lblTitle->setText(section ? section->title : "");
    accessibilityIdentifier = section ? section->title : "";
    collectionView->storeItemCollectionDelegate = std::static_pointer_cast<StoreItemCollectionDelegate>(
        std::static_pointer_cast<StoreCollectionCellDefault>(
            std::static_pointer_cast<ui::View>(shared_from_this())));
    collectionView->setArrItems(section ? section->items : nullptr);
}

void StoreCollectionCellDefault::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    const auto inset = collectionView->contentInset();
    collectionView->setContentOffset({-inset.left, -inset.top});
}

void StoreCollectionCellDefault::showDetailForItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeItemCollectionDelegate.lock()) d->showDetailForItem(item);
}

void StoreCollectionCellDefault::getItem(const vrnkit::VRObjectPtr& item) {
    if (auto d = storeItemCollectionDelegate.lock()) d->getItem(item);
}

} // namespace tintora
