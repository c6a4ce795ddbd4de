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

// The delegate of a circle tool's tap, pan and pinch on the canvas. They never run together
// with another recogniser, and the canvas's scroll view waits for them: its pan and pinch
// begin only when the tool's own pan or pinch has failed, so a drag on the photo moves the
// circle and not the photo under it.
class CanvasGestureDelegate : public platform::ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return false;
    }
    bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(
        platform::ui::GestureRecognizer* g, platform::ui::GestureRecognizer* other) override;
};

} // namespace tintora::circletool
