#pragma once
// The transparent view over the double-exposure canvas that turns pan, pinch and rotation
// (together) into changes of the overlay's placement. Each event adds only the change since
// the previous one; finger travel is divided by the canvas's zoom.

#include "effects/core/DoubleExpoModel.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class DoubleExpoGestureViewDelegate {
public:
    virtual ~DoubleExpoGestureViewDelegate() = default;
    // Keeps the render loop alive.
    virtual void actionOccurred() = 0;
    // The scroll view whose zoom converts finger travel into canvas units (none: zoom 1).
    virtual std::shared_ptr<platform::ui::ScrollView> gestureScrollView() const = 0;
};

class DoubleExpoGestureView : public platform::ui::View {
public:
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 5.0;

    using View::View;
    std::string className() const override { return "DoubleExpoGestureView"; }
    void didCreate() override;

    std::shared_ptr<DoubleExpoModel> projectModel;
    std::weak_ptr<DoubleExpoGestureViewDelegate> delegate;

    std::shared_ptr<platform::ui::PanGestureRecognizer> panRecognizer;
    std::shared_ptr<platform::ui::PinchGestureRecognizer> pinchRecognizer;
    std::shared_ptr<platform::ui::RotationGestureRecognizer> rotationRecognizer;

    // The effect of one event of each gesture (the recogniser's value since the last event).
    void pan(platform::ui::GestureState state, platform::ui::Point translation);
    void pinch(platform::ui::GestureState state, double scale);
    void rotate(platform::ui::GestureState state, double rotation);

    void handlePanWithGesture(platform::ui::PanGestureRecognizer& g);
    void handlePinchWithGesture(platform::ui::PinchGestureRecognizer& g);
    void handleRotateWithGesture(platform::ui::RotationGestureRecognizer& g);

private:
    class SimultaneousGestures;
    std::shared_ptr<platform::ui::GestureRecognizerDelegate> m_simultaneous;
    double zoom() const;
    bool began(platform::ui::GestureState state);
};

} // namespace tintora
