#include "projects/services/CanvasViewToSave.h"

#include "content/ArtworksContainerView.h"
#include "content/ArtworksController.h"
#include "text/BezierFillOneTextLabel.h"
#include "text/BoxedTextLabel.h"
#include "text/StyleContainerView.h"
#include "text/StyleController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::ImagePtr;
using platform::graphics::Size;

namespace {

// A sticker layer drawn straight from its picture: the picture (or, for a colourable one, its
// fill through the picture's alpha) resampled once into the layer's turned rectangle, faded
// by the layer's alpha. Drawn through the view renderer instead, each layer would first be
// rasterised at its full output size (the picture, and a colourable one's mask), then
// resampled again under its turn, with groups for the mask and the fade: several passes
// over up to a million pixels per sticker for the same picture.
bool drawStickerLayer(cairo_t* cr, const ui::View& layer) {
    const auto* picture = dynamic_cast<const ui::ImageView*>(&layer);
    const bool colourable = !picture;
    const auto* mask = colourable ? dynamic_cast<const ui::ImageView*>(layer.maskView.get()) : nullptr;
    // Anything but the two forms the canvas makes goes through the view renderer.
    const auto* shown = picture ? picture : mask;
    if (!shown || shown->contentMode != ui::ContentMode::ScaleToFill || !layer.subviews().empty() ||
        (picture && layer.maskView))
        return false;
    if (layer.isHidden()) return true;
    const ImagePtr image = shown->image();
    const auto fill = layer.backgroundColor();
    if (image && image->orientation() != platform::graphics::Orientation::Up) return false;
    if (picture && fill && fill->alpha > 0) return false;
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return true;
    if (colourable && (!fill || fill->alpha <= 0)) return true;
    const ui::Rect b = layer.bounds();
    const double alpha = std::clamp(layer.alpha(), 0.0, 1.0);
    if (b.width() <= 0 || b.height() <= 0 || alpha <= 0) return true;
    const auto t = layer.transform();
    const ui::Point c = layer.center();
    cairo_save(cr);
    // Into the layer's own space: its bounds from (0, 0), as the view renderer places it.
    cairo_translate(cr, c.x, c.y);
    cairo_matrix_t turn;
    cairo_matrix_init(&turn, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &turn);
    cairo_translate(cr, -b.width() * layer.anchorPoint().x, -b.height() * layer.anchorPoint().y);
    cairo_rectangle(cr, 0, 0, b.width(), b.height());
    cairo_clip(cr);
    cairo_surface_t* surface = platform::graphics::DrawingContext::surfaceForImage(image);
    cairo_pattern_t* art = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t stretch;
    cairo_matrix_init_scale(&stretch, image->pixelWidth() / b.width(), image->pixelHeight() / b.height());
    cairo_pattern_set_matrix(art, &stretch);
    cairo_pattern_set_filter(art, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(art, CAIRO_EXTEND_PAD);
    if (!colourable) {
        cairo_set_source(cr, art);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        if (alpha < 1) cairo_push_group(cr);
        cairo_matrix_t here;
        cairo_get_matrix(cr, &here);
        platform::graphics::DrawingContext::setCairoSource(cr, *fill, 1.0, here);
        cairo_mask(cr, art);
        if (alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
    }
    cairo_pattern_destroy(art);
    cairo_restore(cr);
    return true;
}

// A sticker layer clipped to its frame (with a margin for the edge's resampling), so that
// any group drawing it needs is the size of the sticker, not of the whole picture; nothing
// of a sticker lies outside its frame.
void renderStickerLayer(cairo_t* cr, ui::View& sticker) {
    const ui::Rect area = sticker.frame();
    if (area.isNull() || area.isEmpty()) return;
    cairo_save(cr);
    const double x0 = std::floor(area.x()) - 2, y0 = std::floor(area.y()) - 2;
    const double x1 = std::ceil(area.x() + area.width()) + 2, y1 = std::ceil(area.y() + area.height()) + 2;
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    if (!drawStickerLayer(cr, sticker)) ui::ViewRenderer::renderView(cr, sticker, 1.0);
    cairo_restore(cr);
}

} // namespace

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
            const float angle = std::atan2(float(sticker->transform().b), float(sticker->transform().a));
            v->setTransform(ui::AffineTransform::rotation(angle));
            v->setAlpha(model->flOpacity);
            v->setCenter({k * sticker->center().x, k * sticker->center().y});
            addSubview(v);
            m_stickerLayers.push_back(v.get());
        } else if (auto text = std::dynamic_pointer_cast<StyleContainerView>(sub)) {
            auto& store = StyleController::sharedInstance();
            auto model = store.findStyleInfoModelByID(text->uniqueIdenfier);
            if (!model) continue;
            const Size content = text->contentView->frame().size;
            // Only the content is drawn: no container (frame, handles) is made for the copy.
            auto x = store.createOutputContent(model, Size{k * content.width, k * content.height});
            if (!x) continue;
            const float angle = std::atan2(float(text->transform().b), float(text->transform().a));
            x->setTransform(x->transform().rotated(angle));
            x->setCenter({k * text->center().x, k * text->center().y});
            x->setAlpha(model->opacity);
            addSubview(x);
            m_textItems.push_back(x.get());
        }
    }
}

// Drawn straight into the picture's own bitmap (no copy after): the photo from its own
// pixels (no backing bitmap of the photo's view, no second pass through the renderer), then
// text items line by line and stickers from their own pictures, each at its place; anything
// else goes through the view renderer. The photo's view sits plainly at its
// frame (set up here), so this is the same picture the full view render gives.
ImagePtr CanvasViewToSave::imageFromCanvasForRect(const ui::Rect& rect) {
    layoutIfNeeded();
    const ui::Rect b = bounds();
    const int w = int(std::ceil(b.width() - 1e-9)), h = int(std::ceil(b.height() - 1e-9));
    if (w <= 0 || h <= 0) return nullptr;
    // The picture's own buffer is the drawing surface, so the result needs no copy (an ARGB32
    // row of w pixels has no padding: the buffer has an image's layout).
    auto pixels = platform::graphics::Image::allocatePixels(w, h);
    if (!pixels) return nullptr;
    // When the photo covers every pixel and is drawn first, it replaces the buffer's bytes
    // (the same values as painting it over transparent), so clearing them first is skipped.
    const bool photoCoversAll = photoCoversCanvas(w, h);
    if (!photoCoversAll) std::memset(pixels.get(), 0, std::size_t(w) * std::size_t(h) * 4);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.get(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    {
        auto ctx = platform::graphics::DrawingContext::wrap(cr, Size{double(w), double(h)}, 1.0);
        if (ctx) {
            ctx->translate(-b.x(), -b.y());
            ctx->clipToRect(b);
            for (const auto& sub : subviews()) {
                if (sub == imgViewBackgroundImage && drawsPhotoDirectly()) {
                    const auto& photoView = *imgViewBackgroundImage;
                    const ui::Rect f = photoView.frame();
                    ctx->saveState();
                    ctx->translate(f.x(), f.y());
                    if (photoCoversAll) ctx->setBlendMode(platform::graphics::BlendMode::Copy);
                    ui::ImageView::drawImage(*ctx, photoView.image(), photoView.contentMode,
                                             ui::Rect(0, 0, f.width(), f.height()), std::nullopt);
                    ctx->restoreState();
                    continue;
                }
                if (std::find(m_textItems.begin(), m_textItems.end(), sub.get()) != m_textItems.end())
                    drawTextItem(*ctx, *sub);
                else if (std::find(m_stickerLayers.begin(), m_stickerLayers.end(), sub.get()) !=
                         m_stickerLayers.end())
                    renderStickerLayer(ctx->cairo(), *sub);
                else
                    ui::ViewRenderer::renderView(ctx->cairo(), *sub, 1.0);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    auto image = platform::graphics::Image::adopt(w, h, std::move(pixels));
    if (!image) return nullptr;
    const ui::Rect whole(0, 0, image->pixelWidth(), image->pixelHeight());
    if (rect == whole) return image;
    return platform::graphics::ImageUtils::crop(image, rect);
}

namespace {

// Where a view's bounds sit in its superview's space (centre, transform, anchor point).
cairo_matrix_t placement(const ui::View& v) {
    const ui::Rect b = v.bounds();
    const ui::Point a = v.anchorPoint();
    const auto t = ui::AffineTransform::translation(-(b.x() + a.x * b.width()), -(b.y() + a.y * b.height()))
                       .concat(v.transform())
                       .concat(ui::AffineTransform::translation(v.center().x, v.center().y));
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// A view whose whole look is its own drawing: no layer effects of the renderer to reproduce.
bool onlyDraws(const ui::View& v) {
    const auto background = v.backgroundColor();
    return v.alpha() >= 1.0 && !v.maskView && !v.maskPath && v.borderWidth() <= 0 && v.shadow.opacity <= 0 &&
           !v.gradient && (!background || background->alpha <= 0) && v.subviews().empty();
}

// A line that draws on its own: a label that paints only its text (boxes and banners cut
// their letters out of their own bitmap, so they keep it).
bool drawsDirectly(const ui::View& v) {
    return dynamic_cast<const ui::Label*>(&v) && !dynamic_cast<const BoxedTextLabel*>(&v) &&
           !dynamic_cast<const BezierFillOneTextLabel*>(&v) && onlyDraws(v);
}

} // namespace

void CanvasViewToSave::drawTextItem(platform::graphics::DrawingContext& ctx, ui::View& item) const {
    cairo_t* cr = ctx.cairo();
    const auto background = item.backgroundColor();
    const bool plain = !item.maskView && !item.maskPath && item.borderWidth() <= 0 &&
                       item.shadow.opacity <= 0 && !item.gradient && item.cornerRadius() <= 0;
    if (!plain) {
        ui::ViewRenderer::renderView(cr, item, 1.0);
        return;
    }
    if (item.isHidden() || item.alpha() <= 0) return;
    const ui::Rect b = item.bounds();
    cairo_save(cr);
    const cairo_matrix_t m = placement(item);
    cairo_transform(cr, &m);
    const bool faded = item.alpha() < 1;
    if (faded || item.clipsToBounds()) {
        // The item's group covers only its own box, not the whole picture.
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
    }
    if (faded) cairo_push_group(cr);
    if (background && background->alpha > 0) {
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_set_source_rgba(cr, background->red, background->green, background->blue, background->alpha);
        cairo_fill(cr);
    }
    for (const auto& line : std::vector<ui::ViewPtr>(item.subviews())) {
        if (line->isHidden()) continue;
        if (!drawsDirectly(*line)) {
            ui::ViewRenderer::renderView(cr, *line, 1.0);
            continue;
        }
        const ui::Rect lb = line->bounds();
        if (lb.size.isEmpty()) continue;
        cairo_save(cr);
        const cairo_matrix_t lm = placement(*line);
        cairo_transform(cr, &lm);
        // A line's drawing ends at its bounds, as its bitmap would.
        cairo_rectangle(cr, lb.x(), lb.y(), lb.width(), lb.height());
        cairo_clip(cr);
        if (auto lineCtx = platform::graphics::DrawingContext::wrap(cr, lb.size, 1.0))
            line->draw(*lineCtx, lb);
        cairo_restore(cr);
    }
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, item.alpha());
    }
    cairo_restore(cr);
}

bool CanvasViewToSave::photoCoversCanvas(int pixelWidth, int pixelHeight) const {
    const ui::Rect b = bounds();
    if (b.width() != pixelWidth || b.height() != pixelHeight) return false;
    if (subviews().empty() || subviews().front() != imgViewBackgroundImage || !drawsPhotoDirectly())
        return false;
    const auto image = imgViewBackgroundImage->image();
    if (!image) return false;
    const ui::Rect f = imgViewBackgroundImage->frame();
    const ui::Rect drawn = ui::ImageView::rectForContentMode(
        imgViewBackgroundImage->contentMode, image->size(), ui::Rect(0, 0, f.width(), f.height()));
    const ui::Rect painted = drawn.offsetBy(f.x(), f.y()).intersection(f);
    return painted.contains(b);
}

bool CanvasViewToSave::drawsPhotoDirectly() const {
    const auto& v = *imgViewBackgroundImage;
    const auto background = v.backgroundColor();
    return !v.isHidden() && v.alpha() >= 1.0 && v.transform().isIdentity() && !v.maskView && !v.maskPath &&
           v.cornerRadius() <= 0 && v.borderWidth() <= 0 && v.shadow.opacity <= 0 && !v.gradient &&
           (!background || background->alpha <= 0) && v.subviews().empty() && !v.templateRendering() &&
           v.bounds().origin == ui::Point{0, 0};
}

} // namespace tintora
