/*
 * Draws the circle tool's handle: a centre dot, and while selected an outer ring and, for two
 * circles, a middle ring. Changes of frame, centre, gap or selection request a redraw. circleGap
 * is the difference between the two diameters, not the distance between the rings.
 */
#include "photoeditor/PECircleView.h"

#include "platform/graphics/DrawingContext.h"

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

void PECircleView::didCreate() {
    setBackgroundColor(gfx::Color::clear());
    // Touches pass through the handle to the views beneath it.
    userInteractionEnabled = false;
}

std::shared_ptr<PECircleView> PECircleView::initWithOuterCircleInFrame(const ui::Rect& frame, double gap) {
    auto view = ui::make<PECircleView>(frame);
    view->numberOfCircle = 2;
    view->circleGap = gap;
    view->setNeedsDisplay();
    return view;
}

void PECircleView::setFrame(const ui::Rect& frame) {
    View::setFrame(frame);
    setNeedsDisplay();
}

void PECircleView::setFrameWithGap(const ui::Rect& frame, double gap) {
    circleGap = gap;
    setFrame(frame);
}

void PECircleView::setCenterAndRedraw(ui::Point center) {
    setCenter(center);
    setNeedsDisplay();
}

void PECircleView::setIsSelected(bool selected) {
    m_selected = selected;
    setNeedsDisplay();
}

bool PECircleView::isCenterAndMidCircleWidthSameForOuterRectSize(ui::Size size) const {
    // With a gap of 40 this turns true once the outer width is 40 + 2 * kCenterCircleRadius or
    // less.
    return size.width - circleGap <= 2 * kCenterCircleRadius;
}

ui::Rect PECircleView::midCircleRect() const {
    const double w = bounds().width(), h = bounds().height();
    // Width 200 and gap 40 give an origin of 20 and a size of 160.
    return ui::Rect(w / 2 - (w - circleGap) / 2, h / 2 - (h - circleGap) / 2, w - circleGap, h - circleGap);
}

void PECircleView::draw(gfx::DrawingContext& ctx, const ui::Rect& rect) {
    const double w = rect.width(), h = rect.height();
    // The inset keeps the ring's line inside the view: a width of 200 draws a ring 195 across.
    const ui::Rect o(2.5, 2.5, w - 5, h - 5);
    ctx.saveState();
    ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {0, 0}, 5);
    if (m_selected) {
        ctx.setStrokeColor(color);
        ctx.setLineWidth(1);
        ctx.strokeEllipse(o);
    }
    const ui::Rect dot(o.midX() - kCenterCircleRadius, o.midY() - kCenterCircleRadius,
                       2 * kCenterCircleRadius, 2 * kCenterCircleRadius);
    ctx.setFillColor(m_selected ? gfx::Color::fromBytes(0x21, 0x96, 0xF3) : gfx::Color::white(1, 0.6));
    ctx.setStrokeColor(gfx::Color::white());
    ctx.setLineWidth(2);
    ctx.strokeEllipse(dot);
    // A zero blur without offset keeps the fill from adding a second halo to the one the stroke
    // cast.
    ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {0, 0}, 0);
    ctx.fillEllipse(dot);
    if (numberOfCircle == 2 && m_selected) {
        ctx.setShadow(gfx::Color(0, 0, 0, 0.5), {0, 0}, 5);
        ctx.setLineWidth(1);
        ctx.setStrokeColor(color);
        ctx.strokeEllipse(ui::Rect(o.midX() - (w - circleGap) / 2, o.midY() - (h - circleGap) / 2,
                                   w - circleGap, h - circleGap));
    }
    ctx.restoreState();
}

} // namespace tintora
