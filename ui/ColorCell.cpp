/*
 * Stacks a selection ring over a swatch image and reshapes both into centred circles at every
 * layout pass. The ring starts hidden, and its border and visibility are left to the code that
 * owns the cell.
 */
#include "ui/ColorCell.h"

namespace tintora {

using namespace platform::ui;

void ColorCell::didCreate() {
    CollectionViewCell::didCreate();
    viewSelection = View::create(contentView()->bounds());
    viewSelection->accessibilityIdentifier = "viewSelection";
    viewSelection->autoresizingMask = FlexibleWidth | FlexibleHeight;
    viewSelection->setHidden(true);
    imgViewColorThumb = ImageView::create();
    imgViewColorThumb->accessibilityIdentifier = "imgViewColorThumb";
    imgViewColorThumb->setFrame(contentView()->bounds());
    imgViewColorThumb->autoresizingMask = FlexibleWidth | FlexibleHeight;
    imgViewColorThumb->contentMode = ContentMode::ScaleAspectFill;
    contentView()->addSubview(imgViewColorThumb);
    // Added after the swatch so that the ring lies on top of it.
    contentView()->addSubview(viewSelection);
}

void ColorCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // Inset so that the ring and the swatch are circles inside the cell.
    const Rect b = contentView()->bounds();
    // A 60 by 50 cell gives a ring 42 wide at (9, 4) and a swatch 36 wide inside it, with corner
    // radii of 21 and 18.
    const double side = std::min(b.width(), b.height()) - 8;
    const Rect circle(b.width() / 2 - side / 2, b.height() / 2 - side / 2, side, side);
    imgViewColorThumb->setFrame(circle.insetBy(3, 3));
    viewSelection->setFrame(circle);
    imgViewColorThumb->setCornerRadius(imgViewColorThumb->frame().height() / 2);
    imgViewColorThumb->setClipsToBounds(true);
    viewSelection->setCornerRadius(viewSelection->frame().width() / 2);
    viewSelection->setClipsToBounds(true);
}

} // namespace tintora
