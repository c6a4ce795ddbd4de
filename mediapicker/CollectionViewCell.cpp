/*
 * Builds and lays out one thumbnail cell of the picker's grid. didCreate makes the views once,
 * layoutSubviews places them from the cell's current size, and updateCell fits the selection
 * overlay to a model. The picture arrives separately through setThumbnailImage, so a cell can show
 * its grey background until then.
 */
#include "mediapicker/CollectionViewCell.h"

#include "mediapicker/ImageBundleInfo.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

void CollectionViewCell::didCreate() {
    ui::CollectionViewCell::didCreate();
    imgViewImagIcon = ui::ImageView::create();
    imgViewImagIcon->contentMode = ui::ContentMode::ScaleAspectFill;
    // Aspect fill lets a picture reach beyond the view, so the overflow has to be cut off.
    imgViewImagIcon->setClipsToBounds(true);
    imgViewImagIcon->setBackgroundColor(gfx::Color::white(0.92));
    contentView()->addSubview(imgViewImagIcon);
    imgViewCloud = ui::ImageView::create(ImageBundleInfo::vrn_imageWithName("IMP_cloud"));
    imgViewCloud->setHidden(true);
    contentView()->addSubview(imgViewCloud);
    durationUIView = ui::View::create();
    durationUIView->setBackgroundColor(gfx::Color::black().withAlpha(0.35));
    contentView()->addSubview(durationUIView);
    imageMediaType = ui::ImageView::create(ImageBundleInfo::vrn_imageWithName("video_icon"));
    // The icon and the time label belong to the strip, so they move with it and their frames are
    // relative to it.
    durationUIView->addSubview(imageMediaType);
    lblVideoLength = VRTimeLabel::create();
    lblVideoLength->setFont(gfx::Font::systemFont(10));
    lblVideoLength->setTextColor(gfx::Color::white());
    lblVideoLength->setTextAlignment(ui::TextAlignment::Right);
    durationUIView->addSubview(lblVideoLength);
    imgViewOverLay = ui::ImageView::create();
    imgViewOverLay->setHidden(true);
    // Added after the picture and the strip so that it covers them; the count label comes later
    // and stays on top.
    contentView()->addSubview(imgViewOverLay);
    lblCount = ui::Label::create();
    lblCount->setFont(gfx::Font::boldSystemFont(14));
    lblCount->setTextColor(gfx::Color::white());
    lblCount->setTextAlignment(ui::TextAlignment::Center);
    lblCount->setBackgroundColor(gfx::Color::fromBytes(236, 0, 140));
    lblCount->setClipsToBounds(true);
    lblCount->setAlpha(0);
    contentView()->addSubview(lblCount);
}

void CollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    imgViewImagIcon->setFrame(b);
    imgViewOverLay->setFrame(b);
    imgViewCloud->setFrame(gfx::Rect(4, 4, 18, 18));
    durationUIView->setFrame(gfx::Rect(0, b.height() - 18, b.width(), 18));
    imageMediaType->setFrame(gfx::Rect(4, 3, 12, 12));
    // Leaves 18 on the left for the icon and 4 on the right: a cell 100 wide gives the label 78.
    lblVideoLength->setFrame(gfx::Rect(18, 0, b.width() - 22, 18));
    // About a quarter of the width but at least 20: a width of 100 gives 26, and 60 gives 16,
    // raised to 20. Half the side as corner radius makes the badge round.
    const double side = std::max(20.0, std::round(b.width() * 0.26));
    lblCount->setFrame(gfx::Rect(b.width() - side - 4, 4, side, side));
    lblCount->setCornerRadius(side / 2);
}

void CollectionViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    // Drops the old picture so that a recycled cell does not show it for another item.
    imgViewImagIcon->setImage(nullptr);
}

void CollectionViewCell::setThumbnailImage(gfx::ImagePtr image) {
    thumbnailImage = image;
    imgViewImagIcon->setImage(std::move(image));
}

void CollectionViewCell::updateCell(const MediaModelPtr& model) {
    representedAssetIdentifier = model ? model->getMediaIdentifier() : std::string();
    if (model && model->isModelSelected()) {
        imgViewOverLay->setImage(ImageBundleInfo::vrn_imageWithName("thumb_overlay"));
        imgViewOverLay->setHidden(false);
    } else {
        // Hidden explicitly, since a recycled cell may still show the overlay of a selected item.
        imgViewOverLay->setHidden(true);
    }
}

} // namespace mediapicker
