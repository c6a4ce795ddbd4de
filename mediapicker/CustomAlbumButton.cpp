#include "mediapicker/CustomAlbumButton.h"

namespace mediapicker {

namespace gfx = platform::graphics;

gfx::Rect CustomAlbumButton::imageRectForContentRect(const gfx::Rect& c, const gfx::Rect& standardImage,
                                                     gfx::Size titleSize, const gfx::EdgeInsets& insets) {
    size = titleSize;
    flTitleOrigin = 0;
    gfx::Rect image(size.width - insets.right + insets.left, standardImage.origin.y + 6,
                    standardImage.width() - 15, standardImage.height() - 11);
    if (size.width + image.width() > c.width()) {
        flTitleOrigin = c.origin.x;
        size.width = c.width() - image.width();
        image.origin.x = c.origin.x + size.width - 7;
    }
    return image;
}

gfx::Rect CustomAlbumButton::titleRectForContentRect(const gfx::Rect& standardTitle) const {
    return gfx::Rect(flTitleOrigin, standardTitle.origin.y, size.width, size.height);
}

} // namespace mediapicker
