/*
 * Turns touches into brush strokes on a mask and shows the photo with the mask tinted over it. The
 * first layout creates the textures and drawers; after that each move encodes its dabs, the
 * changed region of the masked result and the on-screen picture into one command buffer, in that
 * order, since each step samples what the one before wrote. The member commandBuffer carries that
 * work from drawLine to draw and is reset once committed. The delegate hears of each move after it
 * has been drawn.
 */
#include "effects/core/MaskEditingMetalView.h"

#include "platform/foundation/Log.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Drawable.h"
#include "platform/gpu/MetalLayer.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/ImageUtils.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
using platform::graphics::Color;

MaskEditingMetalView::MaskEditingMetalView(const ui::Rect& frame) : BasicRenderingCanvas(frame) {}

MaskEditingMetalView::~MaskEditingMetalView() = default;

void MaskEditingMetalView::didCreate() {
    // One drawable pixel per photo pixel: the view's points are the photo's pixels.
    contentScaleFactor = 1;
    BasicRenderingCanvas::didCreate();
}

void MaskEditingMetalView::setDrawingMode(MaskDrawer::OperationType mode) {
    drawingMode = mode;
    // Before the first layout there is no drawer yet; setupTextures then applies the stored mode.
    if (maskDrawer) maskDrawer->drawingMode = mode;
}

void MaskEditingMetalView::layoutSubviews() {
    // The setup runs once, at the first layout, so the photo and the starting mask have to be set
    // before then. Later layouts leave the textures and the stored size alone.
    if (!initialized) {
        initialized = true;
        setupTextures();
        width = frame().size.width;
        height = frame().size.height;
        // The size of one point as a fraction of the view, which turns points into texture
        // coordinates for the delegate: a width of 1000 gives 0.001. An empty frame gives 0
        // instead of a division by zero.
        widthOffset = *width > 0 ? 1.0 / *width : 0.0;
        heightOffset = *height > 0 ? 1.0 / *height : 0.0;
    }
    BasicRenderingCanvas::layoutSubviews();
}

void MaskEditingMetalView::setupTextures() {
    if (!image) return;
    imageTexture = resources.makeTexture(image);
    const int w = image->pixelWidth(), h = image->pixelHeight();
    finalTexture = resources.makeTargetTexture(w, h);
    // The mask is square whatever the photo's proportions, so positions and brush sizes are passed
    // to it as fractions of the photo's width and height separately.
    maskDrawer = MaskDrawer::create(true, maskTextureSize, maskTextureSize);
    if (maskDrawer && drawingMode) maskDrawer->drawingMode = *drawingMode;
    overlayDrawer = std::make_unique<OverlayDrawer>();
    overlayDrawer->overlayColorValue = {1, 0, 0, 0.5f};
    basicDrawer = std::make_unique<BasicDrawer>();
    if (maskDrawer && maskImage)
        maskDrawer->setMask(
            platform::graphics::ImageUtils::resize(maskImage, maskTextureSize, maskTextureSize));
    imageMaskingDrawer = std::make_unique<ImageMaskingDrawer>();
    // The whole result is drawn once here. Strokes later redraw only a region and keep the rest,
    // so they rely on this first full picture.
    if (imageTexture && finalTexture && maskDrawer)
        imageMaskingDrawer->draw(imageTexture, maskDrawer->maskTexture(), finalTexture);
}

void MaskEditingMetalView::draw() {
    if (!imageTexture || !maskDrawer || !overlayDrawer || !isInitialized || !drawingLayer) return;
    // The tinted picture is drawn straight into a drawable of the size the screen shows.
    setDrawableSize(onScreenPixelSize({double(imageTexture->width()), double(imageTexture->height())}));
    auto drawable = drawingLayer->nextDrawable();
    if (!drawable) {
        // The mask keeps what was painted; the next move shows it. Work already encoded for
        // this move still runs.
        if (commandBuffer) commandBuffer->commit();
        commandBuffer.reset();
        return;
    }
    // After a move the buffer already holds the dabs, and the tinted picture joins it so that it
    // shows them. A call outside a stroke finds none and makes its own.
    if (!commandBuffer && resources.commandQueue) commandBuffer = resources.commandQueue->commandBuffer();
    if (!commandBuffer) return;
    overlayDrawer->draw(imageTexture, maskDrawer->maskTexture(), drawable->texture(), commandBuffer);
    commandBuffer->presentDrawable(drawable);
    commandBuffer->commit();
    commandBuffer.reset();
}

void MaskEditingMetalView::handleTouch(ui::GestureRecognizer& recognizer) {
    handleTouch(recognizer.state(), recognizer.locationInView(this));
}

void MaskEditingMetalView::handleTouch(ui::GestureState state, ui::Point p) {
    // The painting point lies above the finger by the offset: a touch at y = 300 with an offset of
    // 80 paints at 220.
    const double o = offsetDistanceInPixel.value_or(0);
    const ui::Point q{p.x, p.y - o};
    auto delegate = customDelegate.lock();
    switch (state) {
    case ui::GestureState::Began:
        // Forgetting the last point keeps the new stroke from being joined to the end of the
        // previous one. Nothing is painted until the first move.
        lastDrawPoint.reset();
        if (delegate) delegate->drawingBegan();
        break;
    case ui::GestureState::Changed:
        moveTo(q);
        break;
    case ui::GestureState::Ended:
        // Lifting the finger paints no dab; it only moves the circles to the final point.
        lastDrawPoint = q;
        updateCircles();
        if (delegate) delegate->drawingEnded();
        break;
    default:
        break;
    }
}

void MaskEditingMetalView::moveTo(ui::Point q) {
    drawLine(q);
    auto delegate = customDelegate.lock();
    if (!delegate) return;
    delegate->drawingMoved();
    delegate->drawingUpdated(finalTexture, q.x, q.y, static_cast<float>(widthOffset.value_or(0)),
                             static_cast<float>(heightOffset.value_or(0)));
}

int MaskEditingMetalView::dabCount(ui::Point s, ui::Point e, double brush) {
    // Written as a negation so that NaN is caught as well as zero and negative sizes, before the
    // division below.
    if (!(brush > 0)) return kMinDabs;
    // Spaces the dabs a fifth of a brush size apart along the longer axis: a 40-pixel move with a
    // brush of 20 gives 10, before the limits are applied.
    const double g = 5 * std::max(std::abs(e.x - s.x), std::abs(e.y - s.y)) / brush;
    // Limited while still a double, because converting a value beyond the range of int is
    // undefined.
    const double limited = std::clamp(g, 0.0, static_cast<double>(kMaxDabs));
    return std::clamp(static_cast<int>(limited), kMinDabs, kMaxDabs);
}

void MaskEditingMetalView::drawLine(ui::Point e) {
    // The first move of a stroke has no earlier point, so start and end coincide and the minimum
    // number of dabs lands on one spot.
    if (!lastDrawPoint) lastDrawPoint = e;
    const ui::Point s = *lastDrawPoint;
    const double brush = brushSizeInPixel.value_or(0);
    const int n = dabCount(s, e, brush);
    m_lastDabCount = n;
    // Advanced before the early returns, so the next segment starts here even when this one could
    // not be drawn.
    lastDrawPoint = e;
    if (!maskDrawer || !image || !resources.commandQueue) return;
    commandBuffer = resources.commandQueue->commandBuffer();
    if (!commandBuffer) return;
    const double pw = image->pixelWidth(), ph = image->pixelHeight();
    for (int k = 0; k < n; ++k) {
        // The end point itself is left out, as the next segment starts there: from 0 to 40 with 10
        // dabs, x runs 0, 4, up to 36.
        const double x = s.x + k * (e.x - s.x) / n, y = s.y + k * (e.y - s.y) / n;
        maskDrawer->draw(commandBuffer, x / pw, y / ph, brush / pw, brush / ph);
    }
    // The masked picture changes only where the dabs landed (and where the mask's filtering
    // reads them): that region is drawn again, the rest kept.
    if (imageMaskingDrawer && imageTexture && finalTexture) {
        // Adds two mask texels, measured in photo pixels, and two more pixels to the brush. If the
        // mask were 1000 wide, a 4000-pixel photo with a brush of 50 would give 50 + 8 + 2 = 60.
        const double reach = brush + 2.0 * std::max(pw, ph) / maskTextureSize + 2.0;
        const double x0 = std::min(s.x, e.x) - reach, x1 = std::max(s.x, e.x) + reach;
        const double y0 = std::min(s.y, e.y) - reach, y1 = std::max(s.y, e.y) + reach;
        imageMaskingDrawer->drawRegion(imageTexture, maskDrawer->maskTexture(), finalTexture,
                                       ui::Rect(x0 / pw, y0 / ph, (x1 - x0) / pw, (y1 - y0) / ph),
                                       commandBuffer);
    }
    draw();
    // A buffer is still here only if draw returned before taking it over; it is committed so that
    // the dabs reach the mask even when nothing can be shown.
    if (commandBuffer) {
        commandBuffer->commit();
        commandBuffer.reset();
    }
    updateCircles();
}

void MaskEditingMetalView::updateCircles() {
    const double brush = brushSizeInPixel.value_or(0), offsetSize = offsetSizeInPixel.value_or(0);
    const double border = brushBorderSizeInPixel.value_or(0);
    auto shape = [&](ui::ViewPtr& circle, double size, bool setAlpha) {
        if (!circle) {
            circle = ui::View::create(ui::Rect(0, 0, size, size));
            circle->setBackgroundColor(Color(1, 1, 1, 0.5));
            circle->userInteractionEnabled = false;
            if (setAlpha) circle->setAlpha(0.5);
            addSubview(circle);
        } else {
            // Setting the frame moves the centre, so it is saved and put back. The transform is
            // reset first because a frame describes the untransformed view only under the
            // identity.
            const auto c = circle->center();
            circle->setTransform(platform::graphics::AffineTransform::identity());
            circle->setFrame(ui::Rect(0, 0, size, size));
            circle->setCenter(c);
        }
        circle->setCornerRadius(size * 0.5);
        circle->setBorderWidth(border);
        circle->setBorderColor(Color::white());
    };
    shape(brushCircleView, brush, true);
    shape(offsetCircleView, offsetSize, false);
    const auto b = bounds();
    // Before the first stroke the circles wait in the middle of the view.
    const ui::Point centre = lastDrawPoint ? *lastDrawPoint : ui::Point{b.midX(), b.midY()};
    brushCircleView->setCenter(centre);
    // Adding the offset back puts this circle under the finger: painting at y = 220 with an offset
    // of 80 places it at 300.
    offsetCircleView->setCenter(ui::Point{centre.x, centre.y + offsetDistanceInPixel.value_or(0)});
}

} // namespace tintora
