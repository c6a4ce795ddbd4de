#include "content/ArtworksContainerView.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Size;

ui::ViewPtr ArtworksContainerView::makeArtworkContent(const platform::graphics::ImagePtr& image, Size size,
                                                      bool isColorable,
                                                      const platform::graphics::Color& color) {
    auto content = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    content->accessibilityIdentifier = "ArtworkContent";
    auto picture = ui::ImageView::create(image);
    picture->setFrame(content->bounds());
    picture->contentMode = ui::ContentMode::ScaleToFill;
    picture->setBackgroundColor(ui::Color::clear());
    if (isColorable) {
        content->setBackgroundColor(color);
        content->maskView = picture;
    } else {
        content->addSubview(picture);
    }
    return content;
}

std::shared_ptr<ArtworksContainerView>
ArtworksContainerView::create(const platform::graphics::ImagePtr& image, Size contentSize, bool isColorable) {
    auto content = makeArtworkContent(image, contentSize, isColorable, ui::Color::white());
    auto container = ResizeableContainerView::initWithContentView<ArtworksContainerView>(content);
    container->isColorable = isColorable;
    return container;
}

void ArtworksContainerView::didCreate() {
    ResizeableContainerView::didCreate();
    accessibilityIdentifier = "ArtworksContainerView";
}

void ArtworksContainerView::changeArtworkColor(const platform::graphics::Color& color) {
    if (isColorable && contentView) contentView->setBackgroundColor(color);
}

Size ArtworksContainerView::contentViewSize() const {
    return contentView ? contentView->frame().size : Size{};
}

} // namespace tintora
