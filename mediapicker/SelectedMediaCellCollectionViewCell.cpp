/*
 * Builds and lays out one tile of the strip and reports taps on its cross. Subviews are made once
 * in didCreate and placed from the content view's bounds on each layout pass, while the strip
 * fills in picture, time, identifier and callback each time it hands the cell out. A tap goes from
 * the button through btnCancelSelectedVideoAction to crossBtnEvent with the identifier the cell
 * holds at that moment.
 */
#include "mediapicker/SelectedMediaCellCollectionViewCell.h"

#include "mediapicker/ImageBundleInfo.h"
#include "platform/foundation/Log.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

void SelectedMediaCellCollectionViewCell::didCreate() {
    CollectionViewCell::didCreate();
    selectedCellContainerView = ui::View::create();
    selectedCellContainerView->setBackgroundColor(gfx::Color::white(0.9));
    contentView()->addSubview(selectedCellContainerView);
    imgViewMedia = ui::ImageView::create();
    imgViewMedia->contentMode = ui::ContentMode::ScaleAspectFill;
    imgViewMedia->setClipsToBounds(true);
    selectedCellContainerView->addSubview(imgViewMedia);
    viewMediaDuration = ui::View::create();
    viewMediaDuration->setBackgroundColor(gfx::Color::black().withAlpha(0.45));
    selectedCellContainerView->addSubview(viewMediaDuration);
    imgViewMediaType = ui::ImageView::create(ImageBundleInfo::vrn_imageWithName("video_icon"));
    viewMediaDuration->addSubview(imgViewMediaType);
    selectedAssetDuartion = VRTimeLabel::create();
    selectedAssetDuartion->setFont(gfx::Font::systemFont(9));
    selectedAssetDuartion->setTextColor(gfx::Color::white());
    selectedAssetDuartion->setTextAlignment(ui::TextAlignment::Right);
    viewMediaDuration->addSubview(selectedAssetDuartion);
    crossButton = ui::Button::create();
    crossButton->setImage(ImageBundleInfo::vrn_imageWithName("IMP_cross"));
    // The button belongs to the cell, so a strong capture would form a cycle and keep the cell
    // alive. The static cast holds because the pointer was taken from this very cell.
    std::weak_ptr<ui::View> weak = weak_from_this();
    crossButton->addTarget(
        [weak](ui::Control&) {
            if (auto c = std::static_pointer_cast<SelectedMediaCellCollectionViewCell>(weak.lock()))
                c->btnCancelSelectedVideoAction();
        },
        ui::ControlEventTouchUpInside);
    // Added to the content view, beside the container and after it, so the cross lies on top and
    // the container's rounded clipping does not cut it.
    contentView()->addSubview(crossButton);
}

void SelectedMediaCellCollectionViewCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    selectedCellContainerView->setFrame(b);
    imgViewMedia->setFrame(selectedCellContainerView->bounds());
    // On a tile 60 points square the bar starts at y 46, the time runs from x 14 to 57, and the
    // cross starts at x 38.
    viewMediaDuration->setFrame(gfx::Rect(0, b.height() - 14, b.width(), 14));
    imgViewMediaType->setFrame(gfx::Rect(3, 2, 10, 10));
    selectedAssetDuartion->setFrame(gfx::Rect(14, 0, b.width() - 17, 14));
    crossButton->setFrame(gfx::Rect(b.width() - 22, 0, 22, 22));
}

void SelectedMediaCellCollectionViewCell::btnCancelSelectedVideoAction() {
    platform::foundation::log::debug("Cross Button Clicked for identifier: " + selectedAssetID);
    if (crossBtnEvent) crossBtnEvent(selectedAssetID);
}

} // namespace mediapicker
