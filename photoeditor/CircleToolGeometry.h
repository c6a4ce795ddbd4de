#pragma once
// What the vignette and lens-blur tools share: the GPU view's diagonal, a circle measured in
// the GPU view (whatever scale the views between carry), the pan limit, and the canvas
// gestures that move and size the circle.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tintora::circletool {

// sqrt(w^2 + h^2), in single precision.
double diagonalLength(platform::ui::Size size);
// A square of side `side` centred in `rect`.
platform::ui::Rect centredSquare(platform::ui::Rect rect, double side);
// Whether a stored circle frame can be used: finite, with a positive width and height.
bool isUsableFrame(const platform::ui::Rect& frame);
// The centre of the photo's container (the GPU view's superview) in `canvas`, or nullopt
// while either view is missing.
std::optional<platform::ui::Point> photoCentre(const platform::ui::View* canvas,
                                               const platform::ui::View* gpu);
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

// A circle tool's tap, pan and pinch on the canvas, with the delegate above. They are added
// disabled, switched on and off with the circle, and taken off the canvas with the tool.
class CanvasGestures {
public:
    using TapHandler = std::function<void()>;
    // The pan's translation is in the canvas.
    using PanHandler = std::function<void(platform::ui::GestureState, platform::ui::Point)>;
    using PinchHandler = std::function<void(platform::ui::GestureState, double)>;

    CanvasGestures() = default;
    CanvasGestures(const CanvasGestures&) = delete;
    CanvasGestures& operator=(const CanvasGestures&) = delete;
    ~CanvasGestures();

    void install(const platform::ui::ViewPtr& canvas, TapHandler tap, PanHandler pan, PinchHandler pinch);
    // Puts `circle` on the canvas and enables the gestures, or takes it off and disables them.
    void showCircle(const std::shared_ptr<platform::ui::View>& circle, bool shown);

private:
    std::weak_ptr<platform::ui::View> m_canvas;
    std::vector<std::shared_ptr<platform::ui::GestureRecognizer>> m_recognizers;
    std::shared_ptr<CanvasGestureDelegate> m_delegate = std::make_shared<CanvasGestureDelegate>();
};

} // namespace tintora::circletool
