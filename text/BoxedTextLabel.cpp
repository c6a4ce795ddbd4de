#include "text/BoxedTextLabel.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/DrawingContext.h"
namespace tintora {

void BoxedTextLabel::didCreate() {
    Label::didCreate();
    setBackgroundColor(platform::graphics::Color::clear());
}

void BoxedTextLabel::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    ctx.saveState();
    ctx.setFillColor(colorToUse);
    ctx.fillPath(platform::graphics::BezierPath::roundedRect(rect, cornerRadius()));
    ctx.restoreState();
    if (!boolDrawTextInRect) return;
    // Inverted or masked: the letters are cut out of the fill, so what lies beneath shows.
    const bool cutOut = isInvert || boolTextMasked;
    ctx.saveState();
    if (cutOut) ctx.setBlendMode(platform::graphics::BlendMode::DestinationOut);
    drawText(ctx, rect, cutOut ? platform::graphics::Color::black() : colorToUseInverse);
    ctx.restoreState();
}

} // namespace tintora
