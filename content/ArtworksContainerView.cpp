/*
 * Builds the content inside a sticker's resizable frame and recolours it on demand.
 * makeArtworkContent chooses between two renderings: an image view for an ordinary sticker, or a
 * plain view filled with the colour and masked by the image for a colourable one. Since the colour
 * is just that view's background, changeArtworkColor can swap it and leave the mask alone.
 * initWithStickerImage wraps the content in a container and sets its limits.
 */
#include "content/ArtworksContainerView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "ui/ImageEffects.h"

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Size;

ArtworksContainerView::~ArtworksContainerView() {
    platform::foundation::log::debug("ArtworksContainerView dealloc");
}

void ArtworksContainerView::addSublayerToView(ui::View& view, const platform::graphics::ImagePtr& image,
                                              const platform::graphics::Color& color) {
    auto mask = ui::ImageView::create(image);
    // The mask copies the view's bounds as they are now, so the view needs its final size before
    // this call; makeArtworkContent creates it with that size.
    mask->setFrame(view.bounds());
    mask->contentMode = ui::ContentMode::ScaleToFill;
    // The mask works by alpha: an opaque background would let the colour fill the whole rectangle
    // instead of the picture's shape.
    mask->setBackgroundColor(ui::Color::clear());
    view.setBackgroundColor(color);
    view.maskView = mask;
}

ui::ViewPtr ArtworksContainerView::makeArtworkContent(const platform::graphics::ImagePtr& image, Size size,
                                                      bool isColorable,
                                                      const platform::graphics::Color& color) {
    if (isColorable) {
        auto content = ui::View::create(ui::Rect(0, 0, size.width, size.height));
        content->accessibilityIdentifier = "ArtworkContent";
        addSublayerToView(*content, image, color);
        return content;
    }
    auto picture = ui::ImageView::create(image);
    picture->setFrame(ui::Rect(0, 0, size.width, size.height));
    picture->contentMode = ui::ContentMode::ScaleToFill;
    picture->setBackgroundColor(ui::Color::clear());
    picture->accessibilityIdentifier = "ArtworkContent";
    return picture;
}

std::shared_ptr<ArtworksContainerView>
ArtworksContainerView::initWithStickerImage(const platform::graphics::ImagePtr& image, Size contentSize,
                                            bool isColorable) {
    // White is only the starting fill of a colourable sticker, and an ordinary one ignores it.
    // Another colour has to be applied afterwards with changeArtworkColor.
    auto content = makeArtworkContent(image, contentSize, isColorable, ui::Color::white());
    auto container = ResizeableContainerView::initWithContentView<ArtworksContainerView>(content);
    // This must match the rendering chosen above, because changeArtworkColor relies on it to know
    // whether the background is the sticker's colour.
    container->isColorable = isColorable;
    container->stickerImage = image;
    container->setMIN_CONTENT_SIZE(kMinContentSize);
    container->setMAX_ZOOM_SCALE(kMaxZoomScale);
    return container;
}

void ArtworksContainerView::didCreate() {
    ResizeableContainerView::didCreate();
    accessibilityIdentifier = "ArtworksContainerView";
}

platform::graphics::Color ArtworksContainerView::patternColorNamed(const std::string& imageName) {
    // An empty name skips the lookup, and a lookup that finds no image ends in the same white.
    auto image = imageName.empty()
                     ? nullptr
                     : ImageEffects::vrn_imageWithName(imageName, platform::foundation::Bundle::main());
    return image ? platform::graphics::Color::pattern(image) : platform::graphics::Color::white();
}

void ArtworksContainerView::changeArtworkColor(const platform::graphics::Color& color) {
    // Behind an ordinary picture a background colour would show through its transparent parts, so
    // such stickers are left as they are.
    if (isColorable && contentView) contentView->setBackgroundColor(color);
}

Size ArtworksContainerView::contentViewSize() const {
    // Without a content view the size is zero by zero.
    return contentView ? contentView->frame().size : Size{};
}

void ArtworksContainerView::setOwnedDelegate(
    const std::shared_ptr<ResizeableContainerViewDelegate>& delegate) {
    m_ownedDelegate = delegate;
    setCustomDelegate(delegate);
}

} // namespace tintora
