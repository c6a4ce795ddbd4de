/*
 * Paints both side bars, then the text over them.
 */
#include "text/LineOnSidesTextLabel.h"

#include "platform/graphics/DrawingContext.h"

namespace tintora {

void LineOnSidesTextLabel::draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) {
    const double tenth = double(0.1f), nineTenths = double(0.9f), hundredth = 0.01;
    const double w = rect.width(), h = rect.height();
    ctx.saveState();
    ctx.setFillColor(textColor());
    // Bar thickness follows the width, not the height: a width of 200 gives bars 20 long and 2
    // thick.
    ctx.fillRect({0, h / 2, tenth * w, hundredth * w});
    ctx.fillRect({nineTenths * w, h / 2, tenth * w, hundredth * w});
    ctx.restoreState();
    drawText(ctx, rect, textColor());
}

} // namespace tintora
