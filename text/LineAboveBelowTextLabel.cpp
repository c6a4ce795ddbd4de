/*
 * Paints the two bars first and then the text, shifted to the middle of the uneven gap between
 * them.
 */
#include "text/LineAboveBelowTextLabel.h"

#include "platform/graphics/DrawingContext.h"

namespace tintora {

void LineAboveBelowTextLabel::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    // The factors are the single-precision values the layouts were designed with.
    const double fifth = double(0.2f), tenth = double(0.1f), nineTenths = double(0.9f);
    const double h = rect.height();
    ctx.saveState();
    ctx.setFillColor(textColor());
    ctx.fillRect({rect.x(), rect.y(), rect.width(), fifth * h});
    ctx.fillRect({rect.x(), rect.y() + nineTenths * h, rect.width(), tenth * h});
    ctx.restoreState();
    auto text = attributedText();
    // At height 70 the bars leave 14 to 63 free, whose middle is 38.5, 3.5 below the view's
    // middle.
    text.addBaselineOffset(-0.05 * h, 0, text.length());
    drawText(ctx, rect, textColor(), &text);
}

} // namespace tintora
