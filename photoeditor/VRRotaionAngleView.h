#pragma once
// The straighten dial: the lower rim of a wheel the user drags sideways. Half the dial's
// width turns the photo by 45°; the total stays within −45°…45° across drags, and an
// angle within 0.03 rad of level snaps to 0. A drag to the right turns counter-clockwise.

#include "photoeditor/VRRotaionAngleViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

namespace tintora {

class VRRotaionAngleView : public platform::ui::View {
public:
    static constexpr double kHeight = 100;
    static constexpr double kSnapAngle = 0.03;
    static constexpr const char* kWheelImageName = "rotation_angle_wheel";
    static constexpr const char* kNobImageName = "rotation_angle_nob";

    explicit VRRotaionAngleView(const platform::ui::Rect& canvasFrame);
    static std::shared_ptr<VRRotaionAngleView> initForCanvasFrame(const platform::ui::Rect& canvasFrame) {
        return platform::ui::make<VRRotaionAngleView>(canvasFrame);
    }
    std::string className() const override { return "VRRotaionAngleView"; }
    void didCreate() override;

    platform::ui::Point positionInitial;
    double flCurrentAngle = 0;
    double flTotalAngle = 0;
    std::shared_ptr<platform::ui::ImageView> imgViewRotationAngle;
    std::shared_ptr<platform::ui::ImageView> imgViewRotationAngleNob;
    platform::ui::ViewPtr viewForGesture;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panGesture;

    std::shared_ptr<VRRotaionAngleViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<VRRotaionAngleViewDelegate>& d) { m_delegate = d; }

    void setAdjustedFrameFor(const platform::ui::Rect& canvasFrame);
    platform::ui::ViewPtr hitTest(platform::ui::Point p, const platform::ui::Event* event) override;
    void increaseImageRotation(double radians);
    void resetAll();
    double getRotaionAngleForPosition(platform::ui::Point translation);

    // The steps of a drag, as the pan recogniser drives them (translations in the touch
    // area's coordinates).
    void panBegan(platform::ui::Point translation);
    void panChanged(platform::ui::Point translation);
    void panEnded(platform::ui::Point location);

private:
    void panGestureDetected(platform::ui::PanGestureRecognizer& pan);
    void resizingEnded();
    platform::ui::Rect m_canvasFrame;
    std::weak_ptr<VRRotaionAngleViewDelegate> m_delegate;
};

} // namespace tintora
