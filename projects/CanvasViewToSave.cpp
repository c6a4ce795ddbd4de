/*
 * Rebuilds a canvas at another size, with its picture, stickers and texts, and renders it to an
 * image. The view's frame must be set first, because initializeProperties and the scale factor
 * both read it; initializeProperties must also run before setOriginalImage, which fills the image
 * view made there. Stickers and texts are made anew from their stored models at the new size, and
 * imageFromCanvasForRect then takes the picture.
 */
#include "projects/CanvasViewToSave.h"

#include "content/ArtworksContainerView.h"
#include "content/ArtworksController.h"
#include "text/StyleContainerView.h"
#include "text/StyleController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/ViewRenderer.h"

#include <cmath>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;
using platform::graphics::Size;

void CanvasViewToSave::initializeProperties() {
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(true);
    imgViewBackgroundImage = ui::ImageView::create();
    imgViewBackgroundImage->setFrame(frame());
    imgViewBackgroundImage->setBackgroundColor(ui::Color::clear());
    imgViewBackgroundImage->contentMode = ui::ContentMode::ScaleAspectFill;
    imgViewBackgroundImage->setClipsToBounds(true);
    addSubview(imgViewBackgroundImage);
}

void CanvasViewToSave::setOriginalImage(const ImagePtr& image) {
    imgViewBackgroundImage->setImage(image);
}

// The canvas's longer side gets the box's length and the other follows its proportions: a 400 x
// 300 canvas in a 1000 x 1000 box gives 1000 x 750. A square canvas gets the box itself, and
// fractions are cut off.
Size CanvasViewToSave::outputSizeForBox(Size box, Size canvas) {
    double w = box.width, h = box.height;
    if (canvas.width > canvas.height)
        h = box.width * canvas.height / canvas.width;
    else if (canvas.width < canvas.height)
        w = box.height * canvas.width / canvas.height;
    return Size{std::trunc(w), std::trunc(h)};
}

void CanvasViewToSave::insertStickersAndTextFrom(const ui::View& source) {
    const double sourceWidth = source.bounds().width();
    if (sourceWidth <= 0) return;
    // One factor, taken from the widths, serves both axes: from 300 to 1200 wide it is 4, so a 50
    // x 20 sticker becomes 200 x 80.
    const double k = frame().width() / sourceWidth;
    for (const auto& sub : source.subviews()) {
        if (auto sticker = std::dynamic_pointer_cast<ArtworksContainerView>(sub)) {
            auto model = ArtworksController::sharedInstance().findArtworkModelByID(sticker->uniqueIdenfier);
            if (!model) continue;
            const Size content = sticker->contentView->frame().size;
            const Size size{k * content.width, k * content.height};
            char line[96];
            std::snprintf(line, sizeof line, "New Size: %f x %f", size.width, size.height);
            platform::foundation::log::debug(line);
            auto v = ArtworksContainerView::makeArtworkContent(model->imgArtwork, size, model->isColorable,
                                                               model->colorSelected);
            // Only the turn is taken from the transform: a = 0, b = 2 gives a quarter turn, and
            // the factor of 2 is left out.
            const float angle = std::atan2(float(sticker->transform().b), float(sticker->transform().a));
            v->setTransform(ui::AffineTransform::rotation(angle));
            v->setAlpha(model->flOpacity);
            v->setCenter({k * sticker->center().x, k * sticker->center().y});
            addSubview(v);
        } else if (auto text = std::dynamic_pointer_cast<StyleContainerView>(sub)) {
            auto& store = StyleController::sharedInstance();
            auto model = store.findStyleInfoModelByID(text->uniqueIdenfier);
            if (!model) continue;
            const Size content = text->contentView->frame().size;
            auto copy = store.createFromExistingModel(model, Size{k * content.width, k * content.height});
            if (!copy || !copy->viewStyleContainer) continue;
            auto x = copy->viewStyleContainer->contentView;
            // Only the content goes into this view, so it is first taken out of the container it
            // was created in.
            x->removeFromSuperview();
            const float angle = std::atan2(float(text->transform().b), float(text->transform().a));
            x->setTransform(x->transform().rotated(angle));
            x->setCenter({k * text->center().x, k * text->center().y});
            x->setAlpha(model->opacity);
            addSubview(x);
        }
    }
}

ImagePtr CanvasViewToSave::imageFromCanvasForRect(const ui::Rect& rect) {
    layoutIfNeeded();
    // At scale 1 a point is a pixel, so `rect` can be compared with the image's pixel size and
    // used for the crop.
    auto image = ui::ViewRenderer::snapshot(*this, 1.0);
    if (!image) return nullptr;
    const ui::Rect whole(0, 0, image->pixelWidth(), image->pixelHeight());
    if (rect == whole) return image;
    return platform::graphics::ImageUtils::crop(image, rect);
}

} // namespace tintora
