/*
 * Builds a palette cell from an image and a selection ring, both stretched with the content view,
 * and rounds them at layout. didCreate must run before the first layout, which uses viewSelection
 * unchecked.
 */
#include "ui/TNColorCell.h"

namespace tintora {

using namespace platform::ui;

void TNColorCell::didCreate() {
    CollectionViewCell::didCreate();
    imgView = ImageView::create();
    imgView->accessibilityIdentifier = "imgView";
    imgView->setFrame(contentView()->bounds());
    imgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    viewSelection = View::create(contentView()->bounds());
    viewSelection->accessibilityIdentifier = "viewSelection";
    viewSelection->autoresizingMask = FlexibleWidth | FlexibleHeight;
    viewSelection->setHidden(true);
    contentView()->addSubview(imgView);
    // Added after the image so that the ring is drawn on top of it.
    contentView()->addSubview(viewSelection);
}

void TNColorCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // Half the width makes a circle only while the cell is square: 40 × 40 gets radius 20. It is
    // worked out again at each layout to follow size changes.
    setCornerRadius(bounds().width() / 2);
    setClipsToBounds(true);
    viewSelection->setCornerRadius(viewSelection->frame().width() / 2);
    viewSelection->setClipsToBounds(true);
    viewSelection->setBorderWidth(2);
}

} // namespace tintora
