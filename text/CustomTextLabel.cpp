/*
 * Draws the label's text as a single line, leaving a line without glyph clusters to the base
 * label.
 */
#include "text/CustomTextLabel.h"

#include "platform/graphics/TextLine.h"

namespace tintora {

void CustomTextLabel::drawLine(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect,
                               double justifyTo) {
    platform::graphics::TextLine line(attributedText(), font());
    if (line.clusters().empty()) {
        Label::draw(ctx, rect);
        return;
    }
    // Zero or less keeps the natural width, which is what draw asks for; a positive value is the
    // width to fill.
    if (justifyTo > 0) line = line.justified(justifyTo);
    // The baseline sits the descender's depth above the bottom edge.
    line.draw(ctx, {rect.x(), rect.maxY() + font().descender()}, textColor());
}

void CustomTextLabel::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    drawLine(ctx, rect, 0);
}

} // namespace tintora
