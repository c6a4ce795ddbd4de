/*
 * Takes its first frame from the image's size and refits a child image view at each layout.
 */
#include "photoeditor/PhotoContentView.h"

namespace tintora {

namespace ui = platform::ui;

// The View base is initialised before the image member, so img is read before it is moved from.
PhotoContentView::PhotoContentView(platform::graphics::ImagePtr img)
    : View(img ? ui::Rect{{0, 0}, img->size()} : ui::Rect{}), image(std::move(img)) {}

void PhotoContentView::didCreate() {
    accessibilityIdentifier = "photoContentView";
    imageView = ui::ImageView::create(image);
    imageView->setFrame(bounds());
    imageView->userInteractionEnabled = false;
    addSubview(imageView);
}

void PhotoContentView::layoutSubviews() {
    imageView->setFrame(bounds());
}

} // namespace tintora
