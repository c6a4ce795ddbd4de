/*
 * Places the circle handle on the delegate's canvas and turns tap, pan and pinch into a new
 * selection state, centre or frame for it. Pan and pinch measure from values stored when the
 * gesture began, then call circleChanged so that the concrete tool can follow. placeCircle has to
 * come first: until m_circle is set, the handlers return without doing anything.
 */
#include "photoeditor/CircleToolManager.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;

CircleToolManager::~CircleToolManager() {
    if (m_circle) m_circle->removeFromSuperview();
}

ui::View* CircleToolManager::canvas() const {
    return m_delegate ? m_delegate->getCircleParentView().get() : nullptr;
}

ui::View* CircleToolManager::gpu() const {
    return m_delegate ? m_delegate->getGpuImageView().get() : nullptr;
}

void CircleToolManager::applyEdits() {
    if (m_manager && m_params) m_manager->apply(*m_params);
}

void CircleToolManager::placeCircle(std::shared_ptr<PECircleView> circle, const char* identifier) {
    m_circle = std::move(circle);
    m_circle->accessibilityIdentifier = identifier;
    m_circle->setHidden(true);
    auto* c = canvas();
    if (!c) return;
    c->addSubview(m_circle);
    setCircleViewCenterInContainerView();
    // Recorded after centring, so circleDefaultFrame gives the centred position when a photo
    // centre was available.
    m_defaultFrame = m_circle->frame();
    m_gestures.install(
        m_delegate->getCircleParentView(), [this] { tapHandler(); },
        [this](ui::GestureState state, ui::Point translation) { panHandler(state, translation); },
        [this](ui::GestureState state, double scale) { pinchHandler(state, scale); });
}

void CircleToolManager::setCircleViewCenterInContainerView() {
    if (!m_circle) return;
    if (const auto centre = circletool::photoCentre(canvas(), gpu())) m_circle->setCenterAndRedraw(*centre);
}

void CircleToolManager::tapHandler() {
    if (m_circle) m_circle->setIsSelected(!m_circle->isSelected());
}

void CircleToolManager::panHandler(ui::GestureState state, ui::Point translation) {
    if (!m_circle) return;
    // The translation is taken as counted from the start of the pan, so it is added to this stored
    // centre: from x = 100, translations of 10 and then 25 give 110 and 125, not 135.
    if (state == ui::GestureState::Began) m_first = m_circle->center();
    if (state != ui::GestureState::Began && state != ui::GestureState::Changed &&
        state != ui::GestureState::Ended)
        return;
    m_circle->setCenterAndRedraw(
        circletool::clampToPhoto({m_first.x + translation.x, m_first.y + translation.y}, canvas(), gpu()));
    circleChanged();
}

void CircleToolManager::pinchHandler(ui::GestureState state, double scale) {
    if (!m_circle) return;
    if (state == ui::GestureState::Began) m_pinchStartFrame = m_circle->frame();
    if (state != ui::GestureState::Began && state != ui::GestureState::Changed &&
        state != ui::GestureState::Ended)
        return;
    const auto* c = canvas();
    // Caps the side at three times the canvas's longer side, 1200 for a 300 × 400 canvas, before
    // pinchedSide applies the tool's own limits.
    const double largest = c ? 3 * std::max(c->bounds().width(), c->bounds().height()) : 1e9;
    const double side = pinchedSide(std::min(scale * m_pinchStartFrame.width(), largest));
    m_circle->setFrame(circletool::centredSquare(m_pinchStartFrame, side));
    circleChanged();
}

} // namespace tintora
