/*
 * Builds a tile from two stacked layers, a spinner below and an image view above, so the spinner
 * shows through while the image view has no picture. The spinner is not kept in a member but found
 * again by its tag whenever it is shown or hidden. Layout refreshes the corner rounding, and
 * highlighting shrinks the tile.
 */
#include "content/InspirationCollectionViewCell.h"

#include "ui/VRNColor.h"

namespace tintora {

using namespace platform::ui;

void InspirationCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    auto content = contentView();
    auto spinner = ActivityIndicatorView::create();
    spinner->color = VRNColor::colorWithHexaValue("000000", 0.2);
    spinner->setFrame(bounds());
    spinner->autoresizingMask = FlexibleWidth | FlexibleHeight;
    spinner->tag = kActivityIndicatorTag;
    // Visibility is driven by setHidden() alone, so stopping and hiding are two separate steps in
    // hideActivityIndicator().
    spinner->setHidesWhenStopped(false);
    content->insertSubview(spinner, 0);
    spinner->setHidden(true);

    thumbImage = ImageView::create();
    thumbImage->setFrame(content->bounds());
    thumbImage->autoresizingMask = FlexibleWidth | FlexibleHeight;
    thumbImage->contentMode = ContentMode::ScaleAspectFill;
    thumbImage->setClipsToBounds(true);
    thumbImage->accessibilityIdentifier = "thumbImage";
    content->addSubview(thumbImage);
    setClipsToBounds(true);
    setBackgroundColor(Color(0.93, 0.93, 0.95, 1));
}

std::shared_ptr<ActivityIndicatorView> InspirationCollectionViewCell::indicator() const {
    return std::dynamic_pointer_cast<ActivityIndicatorView>(
        contentView()->viewWithTag(kActivityIndicatorTag));
}

void InspirationCollectionViewCell::showActivityIndicator() {
    if (auto s = indicator()) {
        s->setHidden(false);
        s->startAnimating();
    }
}

void InspirationCollectionViewCell::hideActivityIndicator() {
    if (auto s = indicator()) {
        s->stopAnimating();
        s->setHidden(true);
    }
}

void InspirationCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // Recomputed on layout because it follows the height: a tile 131 high gets 131 * 2 / 15, about
    // 17.5.
    setCornerRadius(bounds().height() * 2 / 15);
    exclusiveTouch = true;
}

void InspirationCollectionViewCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    // The shared pointer captured by the block keeps the tile alive for as long as the block
    // exists.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    View::animateWithDuration(0.2, [self, highlighted] {
        self->setTransform(highlighted ? AffineTransform::scale(0.9, 0.9) : AffineTransform::identity());
    });
}

} // namespace tintora
