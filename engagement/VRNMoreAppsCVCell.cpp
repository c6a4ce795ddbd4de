/*
 * Builds the subviews of an app cell in didCreate and sizes the picture in layoutSubviews. All
 * three sit in viewParent, which fills the content view. The base layout gives the rating and the
 * title no frame, which leaves that to subclasses.
 */
#include "engagement/VRNMoreAppsCVCell.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Rect;

void VRNMoreAppsCVCell::didCreate() {
    ui::CollectionViewCell::didCreate();
    viewParent = ui::View::create(contentView()->bounds());
    // Makes the card follow the content view when the cell is resized, so layoutSubviews can read
    // its bounds without setting its frame.
    viewParent->autoresizingMask = ui::FlexibleWidth | ui::FlexibleHeight;
    viewParent->accessibilityIdentifier = "viewParent";
    contentView()->addSubview(viewParent);
    imgViewThumbnail = ui::ImageView::create(nullptr);
    imgViewThumbnail->contentMode = ui::ContentMode::ScaleAspectFill;
    imgViewThumbnail->accessibilityIdentifier = "imgViewThumbnail";
    imgRating = ui::ImageView::create(nullptr);
    imgRating->contentMode = ui::ContentMode::ScaleAspectFit;
    imgRating->accessibilityIdentifier = "imgRating";
    lblTitle = ui::Label::create();
    lblTitle->accessibilityIdentifier = "lblTitle";
    // The order sets the stacking: the picture goes in first, so the rating and title are drawn
    // over it.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{imgViewThumbnail, imgRating, lblTitle})
        viewParent->addSubview(v);
}

void VRNMoreAppsCVCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // The icon cell: the picture fills the card.
    imgViewThumbnail->setFrame(viewParent->bounds());
}

// Clipping is what makes the rounded corners cut the picture as well as the cell's own background.
void VRNMoreAppsCVCell::adjustViews() {
    setCornerRadius(4);
    setClipsToBounds(true);
}

} // namespace tintora
