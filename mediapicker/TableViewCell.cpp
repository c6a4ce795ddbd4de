/*
 * Shows one album as a table row. didCreate builds the picture view and the two labels once;
 * updateCell then writes an album's name, count, picture and colours into those same views, so it
 * must run after didCreate and may run again whenever the row is given another album.
 */
#include "mediapicker/TableViewCell.h"

#include "platform/photos/ImageManager.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace ph = platform::photos;

void TableViewCell::didCreate() {
    platform::ui::TableViewCell::didCreate();
    imgViewFolderIcon = ui::ImageView::create();
    imgViewFolderIcon->setClipsToBounds(true);
    imgViewFolderIcon->contentMode = ui::ContentMode::ScaleAspectFill;
    contentView()->addSubview(imgViewFolderIcon);
    lblFolderName = ui::Label::create();
    lblFolderName->setFrame(gfx::Rect(0, 8, 220, 22));
    contentView()->addSubview(lblFolderName);
    lblFolderImageNo = ui::Label::create();
    lblFolderImageNo->setFrame(gfx::Rect(0, 30, 220, 18));
    contentView()->addSubview(lblFolderImageNo);
}

void TableViewCell::updateCell(const AlbumModelPtr& album) {
    if (!album) return;
    lblFolderName->setText(album->getAlbumName());
    lblFolderImageNo->setText(std::to_string(album->getMediaCount()));
    // Only x is taken over from the name label, so the two texts start on one edge while the count
    // keeps its own y and size.
    gfx::Rect f = lblFolderImageNo->frame();
    f.origin.x = lblFolderName->frame().origin.x;
    lblFolderImageNo->setFrame(f);
    if (auto asset = album->getAssetForThumb(); asset && !asset->isCloudOnly()) {
        ph::ImageRequestOptions o;
        o.deliveryMode = ph::ImageRequestDeliveryMode::Opportunistic;
        o.synchronous = true;
        // The handler holds the image view rather than the cell, so it needs nothing else of the
        // row to be alive when it runs.
        auto icon = imgViewFolderIcon;
        ph::ImageManager::defaultManager().requestImageForAsset(
            asset, {130, 130}, ph::ContentMode::AspectFill, o,
            [icon](gfx::ImagePtr image, const ph::ImageRequestInfo&) {
                // A null image is not passed on, so an answer without a picture cannot blank one
                // already set.
                if (image) icon->setImage(image);
            });
    }
    const gfx::Color marked = gfx::Color::fromBytes(62, 193, 199);
    const gfx::Color plain = gfx::Color::fromBytes(69, 92, 102);
    // Both branches set the same four properties, so a row that showed the selected album carries
    // none of its look into the next one.
    if (album->isAlbumSelected()) {
        lblFolderName->setTextColor(marked);
        lblFolderName->setFont(gfx::Font::named("Roboto-Medium", 14));
        lblFolderImageNo->setTextColor(marked);
        lblFolderImageNo->setFont(gfx::Font::named("Roboto-Medium", 12));
    } else {
        lblFolderName->setTextColor(plain);
        lblFolderName->setFont(gfx::Font::named("Roboto-Regular", 14));
        lblFolderImageNo->setTextColor(plain.withAlpha(0.4));
        lblFolderImageNo->setFont(gfx::Font::named("Roboto-Regular", 12));
    }
    setBackgroundColor(gfx::Color::clear());
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

} // namespace mediapicker
