/*
 * Converts recogniser events into edits of the overlay's translation, scale and rotation. Each
 * handler passes the recogniser's value to a plain method and then resets the recogniser, so the
 * next event carries only the new change. Those methods share one gate, which reports activity to
 * the delegate and lets only Changed events through to the model. Nothing is drawn here; the
 * delegate's render loop picks up the new values.
 */
#include "effects/core/DoubleExpoGestureView.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;

// Pan, pinch and rotation act together.
class DoubleExpoGestureView::SimultaneousGestures : public ui::GestureRecognizerDelegate {
public:
    bool
    gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer*,
                                                                        ui::GestureRecognizer*) override {
        return true;
    }
};

void DoubleExpoGestureView::didCreate() {
    m_simultaneous = std::make_shared<SimultaneousGestures>();
    // The recognisers belong to this view, so their callbacks hold it weakly to avoid an ownership
    // cycle.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<DoubleExpoGestureView>(weakSelf.lock()); };
    panRecognizer = ui::PanGestureRecognizer::create([self](ui::PanGestureRecognizer& g) {
        if (auto s = self()) s->handlePanWithGesture(g);
    });
    pinchRecognizer = ui::PinchGestureRecognizer::create([self](ui::PinchGestureRecognizer& g) {
        if (auto s = self()) s->handlePinchWithGesture(g);
    });
    rotationRecognizer = ui::RotationGestureRecognizer::create([self](ui::RotationGestureRecognizer& g) {
        if (auto s = self()) s->handleRotateWithGesture(g);
    });
    for (const std::shared_ptr<ui::GestureRecognizer>& g :
         {std::static_pointer_cast<ui::GestureRecognizer>(panRecognizer),
          std::static_pointer_cast<ui::GestureRecognizer>(pinchRecognizer),
          std::static_pointer_cast<ui::GestureRecognizer>(rotationRecognizer)}) {
        // One delegate serves all three, and `m_simultaneous` keeps it alive as long as the view.
        g->delegate = m_simultaneous;
        addGestureRecognizer(g);
    }
}

double DoubleExpoGestureView::zoom() const {
    auto d = delegate.lock();
    auto sv = d ? d->gestureScrollView() : nullptr;
    return sv && sv->zoomScale() > 0 ? sv->zoomScale() : 1.0;
}

bool DoubleExpoGestureView::began(ui::GestureState state) {
    // Began and Changed both count as activity, but only Changed with an overlay present returns
    // true. Callers may therefore use the model without further checks after a true result.
    if (state != ui::GestureState::Began && state != ui::GestureState::Changed) return false;
    if (auto d = delegate.lock()) d->actionOccurred();
    return state == ui::GestureState::Changed && projectModel && projectModel->overlayImageModel;
}

void DoubleExpoGestureView::pan(ui::GestureState state, ui::Point t) {
    if (!began(state)) return;
    const auto photo = projectModel->photoSize();
    if (photo.width <= 0 || photo.height <= 0) return;
    auto& tr = projectModel->overlayImageModel->transformation->translation;
    // A translation of 1 equals half the photo's size: on a photo 1000 wide, 100 points at zoom 2
    // add 100 / 500 / 2 = 0.1.
    tr.width += t.x / (photo.width * 0.5) / zoom();
    tr.height -= t.y / (photo.height * 0.5) / zoom();
}

void DoubleExpoGestureView::pinch(ui::GestureState state, double s) {
    if (!began(state)) return;
    auto& sc = projectModel->overlayImageModel->transformation->scale;
    // The factor multiplies the current scale and the result is limited: 4 times 1.5 gives 5, not
    // 6.
    sc.width = std::clamp(sc.width * s, kMinScale, kMaxScale);
    sc.height = std::clamp(sc.height * s, kMinScale, kMaxScale);
}

void DoubleExpoGestureView::rotate(ui::GestureState state, double r) {
    if (!began(state)) return;
    // The sign is reversed, as for vertical translation in pan().
    projectModel->overlayImageModel->transformation->rotation -= r;
}

void DoubleExpoGestureView::handlePanWithGesture(ui::PanGestureRecognizer& g) {
    pan(g.state(), g.translationInView(this));
    // Reset in every state, even when pan() ignored the event; otherwise the same travel would be
    // counted again next time.
    g.setTranslation({0, 0}, this);
}

void DoubleExpoGestureView::handlePinchWithGesture(ui::PinchGestureRecognizer& g) {
    pinch(g.state(), g.scale());
    // The neutral pinch value is 1, since factors are multiplied rather than added.
    g.setScale(1);
}

void DoubleExpoGestureView::handleRotateWithGesture(ui::RotationGestureRecognizer& g) {
    rotate(g.state(), g.rotation());
    g.setRotation(0);
}

} // namespace tintora
