/*
 * Converts circle positions between the canvas and the GPU view, and runs the gestures that edit
 * the circle. The measuring functions keep no state: they take the views on every call, convert
 * through the view tree, and fall back to a neutral result when a view is missing. The gesture
 * side depends on order: install records the canvas and the recognisers, and showCircle then uses
 * both to place the circle and switch the gestures. Destruction detaches the recognisers from a
 * canvas that still exists.
 */
#include "photoeditor/CircleToolGeometry.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace tintora::circletool {

namespace ui = platform::ui;

double diagonalLength(ui::Size size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    return static_cast<double>(std::sqrt(w * w + h * h));
}

ui::Rect centredSquare(ui::Rect rect, double side) {
    return ui::Rect(rect.midX() - side / 2, rect.midY() - side / 2, side, side);
}

bool isUsableFrame(const ui::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

std::optional<ui::Point> photoCentre(const ui::View* canvas, const ui::View* gpu) {
    const ui::View* photo = gpu ? gpu->superview() : nullptr;
    if (!canvas || !photo) return std::nullopt;
    return photo->convertPointTo(photo->bounds().center(), canvas);
}

double radiusFraction(ui::Rect frame, const ui::View* canvas, const ui::View* gpu) {
    // A GPU view without width would mean dividing by zero, so the fraction is 0 until it has one.
    if (!canvas || !gpu || gpu->bounds().width() <= 0) return 0;
    // Converting before dividing cancels any scale between the views: a frame 200 wide that
    // converts to 100 in a GPU view 400 wide gives 100 * 0.5 / 400 = 0.125.
    return canvas->convertRectTo(frame, gpu).width() * 0.5 / gpu->bounds().width();
}

ui::Point pointFraction(ui::Point p, const ui::View* canvas, const ui::View* gpu) {
    if (!canvas || !gpu || gpu->bounds().width() <= 0 || gpu->bounds().height() <= 0) return {0.5, 0.5};
    const auto q = canvas->convertPointTo(p, gpu);
    // Not clamped: a point outside the GPU view gives a fraction below 0 or above 1.
    return {q.x / gpu->bounds().width(), q.y / gpu->bounds().height()};
}

ui::Point clampToPhoto(ui::Point target, const ui::View* canvas, const ui::View* gpu) {
    const ui::View* photo = gpu ? gpu->superview() : nullptr;
    if (!canvas || !photo) return target;
    const auto area = photo->convertRectTo(photo->bounds(), canvas);
    // Only the point is held inside, so a circle centred on it may still overlap the photo's edge.
    return {std::clamp(target.x, area.minX(), area.maxX()), std::clamp(target.y, area.minY(), area.maxY())};
}

bool CanvasGestureDelegate::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(
    ui::GestureRecognizer* g, ui::GestureRecognizer* other) {
    // Recognisers on views other than a scroll view are not made to wait.
    if (!g || !other || !dynamic_cast<const ui::ScrollView*>(other->view())) return false;
    const bool pans =
        dynamic_cast<ui::PanGestureRecognizer*>(g) && dynamic_cast<ui::PanGestureRecognizer*>(other);
    const bool pinches =
        dynamic_cast<ui::PinchGestureRecognizer*>(g) && dynamic_cast<ui::PinchGestureRecognizer*>(other);
    return pans || pinches;
}

CanvasGestures::~CanvasGestures() {
    // The canvas is held weakly, so it may already be gone here.
    if (auto canvas = m_canvas.lock())
        for (auto& g : m_recognizers)
            canvas->removeGestureRecognizer(g);
}

void CanvasGestures::install(const ui::ViewPtr& canvas, TapHandler tap, PanHandler pan, PinchHandler pinch) {
    if (!canvas) return;
    m_canvas = canvas;
    auto onTap = ui::TapGestureRecognizer::create([tap = std::move(tap)](ui::TapGestureRecognizer& t) {
        if (t.state() == ui::GestureState::Ended) tap();
    });
    auto onPan = ui::PanGestureRecognizer::create([pan = std::move(pan)](ui::PanGestureRecognizer& p) {
        // Every state is passed on, so the handler itself must tell the start, changes and end
        // apart.
        pan(p.state(), p.translationInView(p.view()));
    });
    auto onPinch = ui::PinchGestureRecognizer::create(
        [pinch = std::move(pinch)](ui::PinchGestureRecognizer& p) { pinch(p.state(), p.scale()); });
    for (const std::shared_ptr<ui::GestureRecognizer>& g :
         {std::static_pointer_cast<ui::GestureRecognizer>(onTap),
          std::static_pointer_cast<ui::GestureRecognizer>(onPan),
          std::static_pointer_cast<ui::GestureRecognizer>(onPinch)}) {
        g->delegate = m_delegate;
        // Stays off until showCircle enables it with the circle.
        g->setEnabled(false);
        canvas->addGestureRecognizer(g);
        m_recognizers.push_back(g);
    }
}

void CanvasGestures::showCircle(const std::shared_ptr<ui::View>& circle, bool shown) {
    if (!circle) return;
    if (!shown) {
        circle->removeFromSuperview();
    } else if (auto canvas = m_canvas.lock()) {
        if (circle->superview() != canvas.get()) canvas->addSubview(circle);
        circle->setHidden(false);
    }
    for (auto& g : m_recognizers)
        g->setEnabled(shown);
}

} // namespace tintora::circletool
