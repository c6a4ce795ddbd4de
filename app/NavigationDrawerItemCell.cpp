/*
 * Lays out and fills one drawer row. The subviews are made once in didCreate, and setItem then
 * refills them each time the row is given another item.
 */
#include "app/NavigationDrawerItemCell.h"

namespace tintora {

using namespace platform::ui;

void NavigationDrawerItemCell::didCreate() {
    TableViewCell::didCreate();
    setBackgroundColor(Color::clear());
    selectionStyle = TableViewCellSelectionStyle::None;
    imgView = std::make_shared<ImageView>(Rect());
    imgView->contentMode = ContentMode::ScaleAspectFit;
    contentView()->addSubview(imgView);
    lblTitle = Label::create();
    contentView()->addSubview(lblTitle);
}

void NavigationDrawerItemCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto b = contentView()->bounds();
    // The icon takes 56% of the row's height up to 28 points: a 40-point row gives 22.4, a
    // 60-point row 28. The title starts 18 points after it and, whatever the icon's size, ends 18
    // points before the right edge.
    const double icon = std::min(28.0, b.height() * 0.56);
    imgView->setFrame(Rect(24, (b.height() - icon) / 2, icon, icon));
    lblTitle->setFrame(Rect(24 + icon + 18, 0, b.width() - icon - 60, b.height()));
}

void NavigationDrawerItemCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // A row recycled while highlighted would otherwise show its next item in grey.
    contentView()->setBackgroundColor(Color::clear());
}

void NavigationDrawerItemCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    contentView()->setBackgroundColor(highlighted ? highlightColor() : Color::clear());
}

void NavigationDrawerItemCell::setItem(const NavigationDrawerItemPtr& newItem) {
    if (!newItem) return;
    item = newItem;
    configureCellWithItem(newItem);
}

void NavigationDrawerItemCell::configureCellWithItem(const NavigationDrawerItemPtr& i) {
    lblTitle->setFont(i->titleFont);
    lblTitle->setTextColor(i->titleColor);
    lblTitle->setText(i->title);
    imgView->setImage(i->image);
    accessibilityIdentifier = i->title;
}

} // namespace tintora
