/*
 * Chooses which image to show, places it by content mode and draws it plain or as a tinted mask.
 * Drawing and sizing both ask `displayedImage`, so they agree on the current picture. While
 * animating, a run loop timer calls `animationTick`, which works out the frame from elapsed time
 * and requests a redraw. A non-null timer is what marks the view as animating, so starting and
 * stopping turn on that one pointer.
 */
#include "platform/ui/ImageView.h"

#include <cmath>

namespace platform::ui {

using foundation::RunLoop;

ImageView::ImageView(ImagePtr image) : m_image(std::move(image)) {
    // Tests the member, because the parameter has already been moved from. The view starts at the
    // origin at the image's own size.
    if (m_image) setFrame(Rect({0, 0}, m_image->size()));
    userInteractionEnabled = false;
}

ImageView::~ImageView() {
    if (m_animTimer) m_animTimer->invalidate();
}

std::shared_ptr<ImageView> ImageView::create(ImagePtr image) {
    auto v = make<ImageView>(std::move(image));
    return v;
}

void ImageView::setImage(ImagePtr image) {
    // Compares pointers, so setting the same image object again costs no redraw. The frame is left
    // alone when the image changes.
    if (m_image == image) return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    m_highlightedImage = std::move(image);
    if (m_highlighted) setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    if (m_highlighted == h) return;
    m_highlighted = h;
    setNeedsDisplay();
}

void ImageView::setTemplateRendering(bool t) {
    m_template = t;
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const {
    if (isAnimating() && !animationImages.empty())
        return animationImages[m_animFrame % animationImages.size()];
    if (m_highlighted && m_highlightedImage) return m_highlightedImage;
    return m_image;
}

// The view must already be owned by a shared pointer: otherwise `weak_from_this` is empty and the
// ticks do nothing. The timer holds only this weak reference, so an animation does not keep its
// view alive.
void ImageView::startAnimating() {
    if (animationImages.empty() || isAnimating()) return;
    m_animStart = RunLoop::main().now();
    m_animFrame = 0;
    std::weak_ptr<View> weak = weak_from_this();
    // The duration covers one pass through the images: 2 s over 4 images ticks every 0.5 s.
    double per = animationDuration > 0 ? animationDuration / animationImages.size() : 1.0 / 30;
    m_animTimer = RunLoop::main().schedule(
        per,
        [weak] {
            if (auto v = weak.lock()) static_cast<ImageView*>(v.get())->animationTick();
        },
        per);
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!m_animTimer) return;
    m_animTimer->invalidate();
    m_animTimer = nullptr;
    setNeedsDisplay();
}

void ImageView::animationTick() {
    std::size_t n = animationImages.size();
    // The image list is public and may be emptied while the timer runs; stopping here also avoids
    // a modulo by zero below.
    if (n == 0) {
        stopAnimating();
        return;
    }
    double cycle = animationDuration > 0 ? animationDuration : n / 30.0;
    double elapsed = RunLoop::main().now() - m_animStart;
    // The tolerance lets a tick that lands a rounding error early still end the run. With a 2 s
    // cycle and 3 repeats it stops at 6 s.
    if (animationRepeatCount > 0 && elapsed >= cycle * animationRepeatCount - 1e-9) {
        stopAnimating();
        return;
    }
    // Taking the frame from the clock means late ticks skip frames instead of slowing the
    // animation. With 4 images and a 2 s cycle, 2.5 s elapsed leaves 0.5 s, a quarter of the
    // cycle, so frame 1. The small addition can push the result up to `n` at the end of a cycle,
    // and the last modulo wraps it to 0.
    m_animFrame = static_cast<std::size_t>(std::floor(std::fmod(elapsed, cycle) / cycle * n + 1e-9)) % n;
    setNeedsDisplay();
}

Size ImageView::intrinsicContentSize() const {
    auto img = displayedImage();
    // As in UIKit, -1 means the view has no intrinsic size on that axis.
    return img ? img->size() : Size{-1, -1};
}

Size ImageView::sizeThatFits(Size) const {
    auto img = displayedImage();
    return img ? img->size() : bounds().size;
}

// The result may reach outside `b`; clipping is left to the callers.
Rect ImageView::rectForContentMode(ContentMode mode, Size s, const Rect& b) {
    double w = s.width, h = s.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An empty image has no aspect ratio, and the divisions below would be by zero.
        if (w <= 0 || h <= 0) return b;
        // The smaller ratio fits the whole image and the larger covers the bounds. A 100x50 image
        // in 200x200 bounds fits at k = 2 as 200x100 with y = 50, and fills at k = 4 as 400x200
        // with x = -100.
        double k = mode == ContentMode::ScaleAspectFit ? std::min(b.width() / w, b.height() / h)
                                                       : std::max(b.width() / w, b.height() / h);
        double sw = w * k, sh = h * k;
        return Rect(b.x() + (b.width() - sw) / 2, b.y() + (b.height() - sh) / 2, sw, sh);
    }
    default:
        break;
    }
    // Starts from the centred position, so `Top` only has to change y and stays centred across,
    // and `Center` needs no case of its own.
    double x = b.x() + (b.width() - w) / 2, y = b.y() + (b.height() - h) / 2;
    switch (mode) {
    case ContentMode::Top:
        y = b.y();
        break;
    case ContentMode::Bottom:
        y = b.maxY() - h;
        break;
    case ContentMode::Left:
        x = b.x();
        break;
    case ContentMode::Right:
        x = b.maxX() - w;
        break;
    case ContentMode::TopLeft:
        x = b.x(), y = b.y();
        break;
    case ContentMode::TopRight:
        x = b.maxX() - w, y = b.y();
        break;
    case ContentMode::BottomLeft:
        x = b.x(), y = b.maxY() - h;
        break;
    case ContentMode::BottomRight:
        x = b.maxX() - w, y = b.maxY() - h;
        break;
    default:
        break;
    }
    return Rect(x, y, w, h);
}

// Clipped and placed without scaling, the image keeps its place unless the placement
// follows the size (centred, or at the right or bottom edge that moves).
bool ImageView::placesImageUnscaled() const {
    if (!clipsToBounds() || m_template) return false;
    switch (contentMode) {
    case ContentMode::ScaleToFill:
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill:
    case ContentMode::Redraw:
        return false;
    default:
        return true;
    }
}

bool ImageView::drawingStaysWhenResized(Size from, Size to) const {
    if (!placesImageUnscaled()) return false;
    auto img = displayedImage();
    if (!img) return true;
    // Unscaled modes keep the image's size, so comparing origins is enough. Widening from 100 to
    // 120 moves a centred 20-wide image from x = 40 to 50, while `TopLeft` stays at zero.
    return rectForContentMode(contentMode, img->size(), Rect(Point{}, from)).origin ==
           rectForContentMode(contentMode, img->size(), Rect(Point{}, to)).origin;
}

void ImageView::drawImage(graphics::DrawingContext& ctx, const ImagePtr& image, ContentMode mode,
                          const Rect& bounds, const std::optional<Color>& tint) {
    if (!image) return;
    Rect r = rectForContentMode(mode, image->size(), bounds);
    ctx.saveState();
    // Unlike `draw`, this clips every time, whatever the mode.
    ctx.clipToRect(bounds);
    if (tint) {
        ctx.clipToMask(r, image);
        ctx.setFillColor(*tint);
        ctx.fillRect(r);
    } else {
        ctx.drawImage(image, r);
    }
    ctx.restoreState();
}

void ImageView::draw(graphics::DrawingContext& ctx, const Rect&) {
    std::optional<Color> tint;
    if (m_template) tint = effectiveTintColor();
    // Content that spills over the bounds (aspect fill, centre) is cut by clipsToBounds in
    // the renderer; drawing clips to the bounds only when asked to clip.
    auto img = displayedImage();
    if (!img) return;
    Rect r = rectForContentMode(contentMode, img->size(), bounds());
    ctx.saveState();
    if (clipsToBounds()) ctx.clipToRect(bounds());
    if (tint) {
        // The image limits where the fill lands, so its shape appears in the tint colour. The
        // saved state must be restored afterwards, or the mask would also cut later drawing.
        ctx.clipToMask(r, img);
        ctx.setFillColor(*tint);
        ctx.fillRect(r);
    } else {
        ctx.drawImage(img, r);
    }
    ctx.restoreState();
}

} // namespace platform::ui
