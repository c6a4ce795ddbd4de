#include "photoeditor/CircleToolGeometry.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"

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

ui::Rect convertRect(ui::Rect rect, const ui::View* from, const ui::View* to) {
    const ui::Point corners[4] = {{rect.minX(), rect.minY()},
                                  {rect.maxX(), rect.minY()},
                                  {rect.minX(), rect.maxY()},
                                  {rect.maxX(), rect.maxY()}};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& c : corners) {
        const auto q = from->convertPointTo(c, to);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return ui::Rect(x0, y0, x1 - x0, y1 - y0);
}

double radiusFraction(ui::Rect frame, const ui::View* canvas, const ui::View* gpu) {
    if (!canvas || !gpu || gpu->bounds().width() <= 0) return 0;
    return convertRect(frame, canvas, gpu).width() * 0.5 / gpu->bounds().width();
}

ui::Point pointFraction(ui::Point p, const ui::View* canvas, const ui::View* gpu) {
    if (!canvas || !gpu || gpu->bounds().width() <= 0 || gpu->bounds().height() <= 0) return {0.5, 0.5};
    const auto q = canvas->convertPointTo(p, gpu);
    return {q.x / gpu->bounds().width(), q.y / gpu->bounds().height()};
}

ui::Point clampToPhoto(ui::Point target, const ui::View* canvas, const ui::View* gpu) {
    const ui::View* photo = gpu ? gpu->superview() : nullptr;
    if (!canvas || !photo) return target;
    const auto area = convertRect(photo->bounds(), photo, canvas);
    return {std::clamp(target.x, area.minX(), area.maxX()), std::clamp(target.y, area.minY(), area.maxY())};
}

bool CanvasGestureDelegate::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(
    ui::GestureRecognizer* g, ui::GestureRecognizer* other) {
    if (!g || !other || !dynamic_cast<const ui::ScrollView*>(other->view())) return false;
    const bool pans =
        dynamic_cast<ui::PanGestureRecognizer*>(g) && dynamic_cast<ui::PanGestureRecognizer*>(other);
    const bool pinches =
        dynamic_cast<ui::PinchGestureRecognizer*>(g) && dynamic_cast<ui::PinchGestureRecognizer*>(other);
    return pans || pinches;
}

} // namespace tintora::circletool
