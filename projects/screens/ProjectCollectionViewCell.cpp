/*
 * Builds one square gallery cell and keeps its look consistent through layout, reuse and touch.
 * The views are stacked from back to front as activity indicator, thumbnail, effect overlay, kind
 * icon and a hidden title. The strip fills in the images and the path in strThumbId; reuse clears
 * the thumbnail and the path, so the strip must configure the cell again before it is shown.
 */
#include "projects/screens/ProjectCollectionViewCell.h"

#include "ui/VRNColor.h"

namespace tintora {

using namespace platform::ui;

void ProjectCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    auto content = contentView();
    const Rect b = content->bounds();

    auto indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::Medium);
    indicator->color = VRNColor::colorWithHexaValue("000000", 0.2);
    indicator->setFrame(bounds());
    // The indicator has no field of its own; the tag is how activityIndicator finds it later.
    indicator->tag = kActivityIndicatorTag;
    indicator->autoresizingMask = FlexibleWidth | FlexibleHeight;
    // Stopping does not hide it, so the show and hide methods set its visibility themselves.
    indicator->setHidesWhenStopped(false);
    content->insertSubview(indicator, 0);
    indicator->setHidden(true);

    imgViewThumbneil = ImageView::create();
    imgViewThumbneil->setFrame(b);
    imgViewThumbneil->autoresizingMask = FlexibleWidth | FlexibleHeight;
    imgViewThumbneil->contentMode = platform::ui::ContentMode::ScaleAspectFill;
    imgViewThumbneil->setClipsToBounds(true);
    imgViewThumbneil->accessibilityIdentifier = "imgViewThumbneil";
    content->addSubview(imgViewThumbneil);

    effectView = View::create(b);
    effectView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    // The overlay covers the whole cell and must let touches through to it.
    effectView->userInteractionEnabled = false;
    effectView->accessibilityIdentifier = "effectView";
    content->addSubview(effectView);

    imgViewProjectType = ImageView::create();
    // In a 120-point cell the icon spans 90 to 112, leaving 8 points below and to the left; the
    // flexible top and right margins hold it in that corner.
    imgViewProjectType->setFrame(Rect(8, b.height() - 30, 22, 22));
    imgViewProjectType->autoresizingMask = FlexibleTopMargin | FlexibleRightMargin;
    imgViewProjectType->contentMode = platform::ui::ContentMode::ScaleAspectFit;
    imgViewProjectType->accessibilityIdentifier = "imgViewProjectType";
    content->addSubview(imgViewProjectType);

    lblTitle = Label::create();
    lblTitle->setHidden(true);
    lblTitle->accessibilityIdentifier = "lblTitle";
    content->addSubview(lblTitle);

    setBorderWidth(0);
    setClipsToBounds(true);
    applyCornerRadii();
    accessibilityIdentifier = kReuseIdentifier;
}

std::shared_ptr<ActivityIndicatorView> ProjectCollectionViewCell::activityIndicator() const {
    return std::dynamic_pointer_cast<ActivityIndicatorView>(
        contentView()->viewWithTag(kActivityIndicatorTag));
}

void ProjectCollectionViewCell::showActivityIndicator() {
    if (auto indicator = activityIndicator()) {
        indicator->setHidden(false);
        indicator->startAnimating();
    }
}

void ProjectCollectionViewCell::hideActivityIndicator() {
    if (auto indicator = activityIndicator()) {
        indicator->stopAnimating();
        indicator->setHidden(true);
    }
}

void ProjectCollectionViewCell::applyCornerRadii() {
    const double radius = bounds().height() * kCornerRadiusFactor;
    setCornerRadius(radius);
    // The check covers a layout pass that comes before didCreate has made the thumbnail.
    if (imgViewThumbneil) imgViewThumbneil->setCornerRadius(radius);
}

void ProjectCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // The radius depends on the height, so it is worked out again whenever the cell is laid out.
    applyCornerRadii();
    // This sets an absolute scale, so repeated passes do not shrink the indicator further.
    if (auto indicator = activityIndicator()) indicator->setTransform(AffineTransform::scale(0.6, 0.6));
    exclusiveTouch = true;
}

void ProjectCollectionViewCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    auto content = contentView();
    imgViewThumbneil->setImage(nullptr);
    imgViewThumbneil->contentMode = platform::ui::ContentMode::ScaleAspectFill;
    imgViewThumbneil->setFrame(content->bounds());
    imgViewThumbneil->setCenter(Point{content->bounds().width() / 2, content->bounds().height() / 2});
    content->setBackgroundColor(Color::clear());
    // A decode still pending for the former project no longer matches and is ignored.
    strThumbId.clear();
    hideActivityIndicator();
}

void ProjectCollectionViewCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    // The block shares ownership of the cell, which keeps it alive while the block is held.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    View::animateWithDuration(kHighlightDuration, [self, highlighted] {
        self->setTransform(highlighted ? AffineTransform::scale(kHighlightScale, kHighlightScale)
                                       : AffineTransform::identity());
    });
}

} // namespace tintora
