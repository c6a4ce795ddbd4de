/*
 * Each draw rebuilds the outline and fills it, then adds the text if wanted. Fill and text have
 * their own saved graphics state, so the blend mode that cuts out letters cannot leak into later
 * drawing.
 */
#include "text/BezierFillOneTextLabel.h"

#include "platform/graphics/DrawingContext.h"

namespace tintora {

using platform::graphics::BezierPath;

void BezierFillOneTextLabel::didCreate() {
    Label::didCreate();
    // An opaque background would show in the notches and behind cut-out letters.
    setBackgroundColor(platform::graphics::Color::clear());
}

// For 200 by 40 the notch tips lie at (180, 20) and (20, 20).
BezierPath BezierFillOneTextLabel::bezierPathFromSize(platform::graphics::Size size) {
    const double w = size.width, h = size.height;
    BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({w, 0});
    path.lineTo({w - h / 2, h / 2});
    path.lineTo({w, h});
    path.lineTo({0, h});
    path.lineTo({h / 2, h / 2});
    path.close();
    return path;
}

void BezierFillOneTextLabel::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    pathToFill = bezierPathFromSize(rect.size);
    ctx.saveState();
    ctx.setFillColor(colorToUse);
    ctx.fillPath(pathToFill);
    ctx.restoreState();
    if (!boolDrawTextInRect) return;
    // Inverted or masked: the letters are cut out of the fill, so what lies beneath shows.
    const bool cutOut = isInvert || boolTextMasked;
    ctx.saveState();
    if (cutOut) ctx.setBlendMode(platform::graphics::BlendMode::DestinationOut);
    // DestinationOut looks only at the source's alpha, so black serves here merely as an opaque
    // colour.
    drawText(ctx, rect, cutOut ? platform::graphics::Color::black() : colorToUseInverse);
    ctx.restoreState();
}

} // namespace tintora
