#pragma once
// Geometry shared by the vignette and lens-blur tools: the GPU view's diagonal, a circle
// measured in the GPU view (whatever scale the views between carry), and the pan limit.

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora::circletool {

// sqrt(w^2 + h^2), in single precision.
double diagonalLength(platform::ui::Size size);
// A square of side `side` centred in `rect`.
platform::ui::Rect centredSquare(platform::ui::Rect rect, double side);
// `rect` (in `from`'s coordinates) as a rectangle in `to`'s coordinates.
platform::ui::Rect convertRect(platform::ui::Rect rect, const platform::ui::View* from,
                               const platform::ui::View* to);
// The radius of a circle of frame `frame` in `canvas`, as a fraction of the GPU view's width.
double radiusFraction(platform::ui::Rect frame, const platform::ui::View* canvas,
                      const platform::ui::View* gpu);
// A point of `canvas` as fractions of the GPU view's width and height.
platform::ui::Point pointFraction(platform::ui::Point p, const platform::ui::View* canvas,
                                  const platform::ui::View* gpu);
// `target` (in `canvas`) held inside the rectangle of the GPU view's superview.
platform::ui::Point clampToPhoto(platform::ui::Point target, const platform::ui::View* canvas,
                                 const platform::ui::View* gpu);

// The delegate of a circle tool's tap, pan and pinch on the canvas: they work alongside the
// canvas's own scrolling and overlay gestures (which find no overlay to move while a circle
// tool is open), so a drag on the photo always reaches the circle.
class CanvasGestureDelegate : public platform::ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }
};

} // namespace tintora::circletool
