/*
 * Re-places a button's title and image after the platform's layout. It takes the edge insets back
 * out of the frames that layout gave, then places the image, then the title. The image step
 * measures the title and stores its size and x, which the title step reads, so the image must come
 * first.
 */
#include "mediapicker/CustomAlbumButton.h"

namespace mediapicker {

namespace gfx = platform::graphics;

namespace {
// Insetting by these negated values grows a frame back to what it was before the insets were
// applied.
gfx::EdgeInsets negated(const gfx::EdgeInsets& e) {
    return {-e.top, -e.left, -e.bottom, -e.right};
}
} // namespace

gfx::Rect CustomAlbumButton::imageRectForContentRect(const gfx::Rect& c, const gfx::Rect& standardImage) {
    const auto insets = imageEdgeInsets();
    size = titleLabel()->text().empty() ? gfx::Size{0, 0} : titleLabel()->sizeThatFits({0, 0});
    flTitleOrigin = 0;
    gfx::Rect image(size.width - insets.right + insets.left, standardImage.origin.y + 6,
                    standardImage.width() - 15, standardImage.height() - 11);
    // With content 100 wide, a title of 90 and an image of 20, the title is cut to 80 and the
    // image starts 73 points in.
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

void CustomAlbumButton::layoutSubviews() {
    Button::layoutSubviews();
    const gfx::Rect content = bounds().inset(contentEdgeInsets());
    // The plain layout applied the edge insets; the standard rectangles are those before them.
    const gfx::Rect standardImage = imageView()->frame().inset(negated(imageEdgeInsets()));
    const gfx::Rect standardTitle = titleLabel()->frame().inset(negated(titleEdgeInsets()));
    imageView()->setFrame(imageRectForContentRect(content, standardImage));
    titleLabel()->setFrame(titleRectForContentRect(standardTitle));
}

} // namespace mediapicker
