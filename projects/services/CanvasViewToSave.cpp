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
// each overlay through the view renderer at its place. The photo's view sits plainly at its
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
