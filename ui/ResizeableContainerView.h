#pragma once
// A frame around a content view (a rendered text item, a sticker) that the user moves,
// scales, rotates, taps and deletes on a canvas: a translucent fill with edge lines, a
// delete handle at the top-left and a resize-and-rotate handle at the bottom-right.
// One container in the whole app is the active one; only it shows its handles and
// answers gestures. Subclasses change the limits and react to activation.

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/RotationGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "ui/ResizeableContainerViewDelegate.h"
#include "ui/VRButton.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tintora {

class ResizeableContainerView : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
public:
    explicit ResizeableContainerView(platform::ui::ViewPtr content);
    template <class T = ResizeableContainerView>
    static std::shared_ptr<T> initWithContentView(const platform::ui::ViewPtr& content) {
        return platform::ui::make<T>(content);
    }
    ~ResizeableContainerView() override;
    std::string className() const override { return "ResizeableContainerView"; }
    void didCreate() override;

    bool isSelectedStyle = false;
    double MIN_CONTENT_SIZE = 64;
    double MAX_ZOOM_SCALE = 4;
    platform::ui::ViewPtr fillView;
    platform::ui::ViewPtr borderViewForGesture;
    platform::ui::ViewPtr contentView;
    std::shared_ptr<VRButton> btnCross;
    std::shared_ptr<platform::ui::ImageView> imgViewBtnResizer;
    std::int64_t uniqueIdenfier = 0;
    std::optional<platform::ui::Color> currentColor;
    double initialArg = 0;
    double initialScale = 1;
    double flMinimumScale = 0;
    double flCurrentRotation = 0;
    double flTotalRotation = 0;
    double scale = 1;
    double arg = 0;
    std::shared_ptr<platform::ui::PanGestureRecognizer> gesturePanResizer;
    platform::ui::Point currentCenter;
    platform::ui::Point initialPoint;
    platform::ui::AffineTransform currentTransform;

    // Held weakly: the host that owns the container is usually its delegate.
    std::shared_ptr<ResizeableContainerViewDelegate> customDelegate() const {
        return m_customDelegate.lock();
    }
    void setCustomDelegate(const std::shared_ptr<ResizeableContainerViewDelegate>& d) {
        m_customDelegate = d;
    }
    platform::ui::View* viewParent() const { return m_viewParent; }

    void addToParentView(const platform::ui::ViewPtr& parent);
    void setScaleOfContent(double s);
    void setMIN_CONTENT_SIZE(double size);
    void setMAX_ZOOM_SCALE(double s) { MAX_ZOOM_SCALE = s; }
    void adjustPositionFor(platform::ui::Point p, bool animated);
    void appearResizibleViewWithAnimation();
    void appearResizibleViewWithAnimationOnCompletion(std::function<void()> block);
    void applyBounceAnimation();
    void deleteResizableCV();
    void crossButtonPressed() { deleteResizableCV(); }
    // Sets the content alpha of the active container, whichever container receives it.
    void setOpacityValue(double alpha);
    void setActive(bool active);

    void handlePanGesture(platform::ui::PanGestureRecognizer& g);
    void handlePinchGesture(platform::ui::PinchGestureRecognizer& g);
    void handleRotationGesture(platform::ui::RotationGestureRecognizer& g);
    void handleResizePan(platform::ui::PanGestureRecognizer& g);
    void handleTapGesture();
    void handleDoubleTapGesture();

    // ---- hooks
    virtual bool shouldEnableDoubleTapGesture() const { return true; }
    // Told about the container that is about to lose the active role.
    virtual void
    actionBeforeUpdateActiveContainerView(const std::shared_ptr<ResizeableContainerView>& current);

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer*, platform::ui::GestureRecognizer*) override {
        return true;
    }

    // ---- process-wide state
    static std::int64_t getUniqueIdentifier();
    static void setActiveContainerView(const std::shared_ptr<ResizeableContainerView>& container);
    static std::shared_ptr<ResizeableContainerView> getActiveContainerView();
    static void deselectAllContainerView();
    static bool isResizePanActive();
    // Forgets the active container and restarts identifiers at 1 (tests only).
    static void resetForTesting();

    static constexpr double kHandleSize = 38;

private:
    void layoutAroundContent();
    void clampCenterAndNotify();
    // Moves each handle, from its place at the fill's corner, just far enough inwards to lie
    // wholly on the parent: the canvas clips to the photo and takes no touch outside it, so a
    // handle of an item near the photo's edge would otherwise be cut off and out of reach.
    void keepHandlesOnParent();
    platform::ui::Rect parentBounds() const;
    std::weak_ptr<ResizeableContainerViewDelegate> m_customDelegate;
    platform::ui::View* m_viewParent = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tintora
