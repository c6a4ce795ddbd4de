#include "photoeditor/VignetteManager.h"

#include "photoeditor/CircleToolGeometry.h"
#include "photoeditor/PEVignetteFilter.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;

VignetteManager::~VignetteManager() {
    log::debug("dealloc VignetteManager");
    if (m_circle) m_circle->removeFromSuperview();
}

ui::View* VignetteManager::canvas() const {
    if (!m_delegate) return nullptr;
    return m_delegate->getCircleParentView().get();
}

ui::View* VignetteManager::gpu() const {
    if (!m_delegate) return nullptr;
    return m_delegate->getGpuImageView().get();
}

void VignetteManager::addVignetteControllerInView(const ui::ViewPtr& host,
                                                  const platform::graphics::ImagePtr&,
                                                  TabBarManagerDelegate* delegate) {
    m_delegate = delegate;
    m_panel = VignetteView::createInView(host);
    m_panel->setDelegate(this);
    // The circle.
    auto* c = canvas();
    auto* g = gpu();
    const double d = circletool::diagonalLength(g ? g->bounds().size : ui::Size{});
    m_maxWidth = d * 0.9;
    m_defaultFrame = circletool::centredSquare(c ? c->bounds() : ui::Rect(), m_maxWidth * 0.7);
    m_circle = ui::make<PECircleView>(m_defaultFrame);
    m_circle->accessibilityIdentifier = "vignetteCircle";
    m_circle->setHidden(true);
    if (!c) return;
    c->addSubview(m_circle);
    setCircleViewCenterInContainerView();
    m_defaultFrame = m_circle->frame();
    m_gestures.install(
        m_delegate->getCircleParentView(), [this] { tapHandler(); },
        [this](ui::GestureState state, ui::Point translation) { panHandler(state, translation); },
        [this](ui::GestureState state, double scale) { pinchHandler(state, scale); });
}

void VignetteManager::setCircleViewCenterInContainerView() {
    if (!m_circle) return;
    if (const auto centre = circletool::photoCentre(canvas(), gpu())) m_circle->setCenterAndRedraw(*centre);
}

void VignetteManager::configVignetteFilter() {
    if (!m_params) return;
    auto& v = m_params->vignette;
    v.center = {0.5, 0.5};
    v.start = 0;
    v.end = getVignettedEnd();
}

void VignetteManager::applyEdits() {
    if (m_manager && m_params) m_manager->apply(*m_params);
}

double VignetteManager::getVignettedEnd() const {
    return m_circle ? circletool::radiusFraction(m_circle->frame(), canvas(), gpu()) : 0;
}

void VignetteManager::applyVignetteEffectOnPoint(ui::Point p, bool processFilterChain) {
    if (!m_params) return;
    auto& v = m_params->vignette;
    v.center = circletool::pointFraction(p, canvas(), gpu());
    v.start = 0;
    v.end = getVignettedEnd();
    if (processFilterChain) applyEdits();
}

void VignetteManager::updateCircleFrameForModels() {
    if (!m_circle || !m_panel) return;
    for (auto& v : m_panel->brightnessArray)
        v->circleFrame = m_circle->frame();
}

const std::vector<std::shared_ptr<VignetteBrightness>>& VignetteManager::getVignettes() const {
    static const std::vector<std::shared_ptr<VignetteBrightness>> none;
    return m_panel ? m_panel->brightnessArray : none;
}

void VignetteManager::setIsVignetteCircleHidden(bool hidden) {
    m_gestures.showCircle(m_circle, !hidden);
}

void VignetteManager::tapHandler() {
    if (m_circle) m_circle->setIsSelected(!m_circle->isSelected());
}

void VignetteManager::panHandler(ui::GestureState state, ui::Point translation) {
    if (!m_circle) return;
    if (state == ui::GestureState::Began) m_first = m_circle->center();
    if (state != ui::GestureState::Began && state != ui::GestureState::Changed &&
        state != ui::GestureState::Ended)
        return;
    const auto target =
        circletool::clampToPhoto({m_first.x + translation.x, m_first.y + translation.y}, canvas(), gpu());
    m_circle->setCenterAndRedraw(target);
    updateCircleFrameForModels();
    applyVignetteEffectOnPoint(m_circle->center());
}

void VignetteManager::pinchHandler(ui::GestureState state, double scale) {
    if (!m_circle) return;
    if (state == ui::GestureState::Began) m_pinchStartFrame = m_circle->frame();
    if (state != ui::GestureState::Began && state != ui::GestureState::Changed &&
        state != ui::GestureState::Ended)
        return;
    const auto* c = canvas();
    const double largest = c ? 3 * std::max(c->bounds().width(), c->bounds().height()) : 1e9;
    double side = std::min({scale * m_pinchStartFrame.width(), largest, m_maxWidth});
    if (side < kMinimumSide) side = kMinimumSide;
    m_circle->setFrame(circletool::centredSquare(m_pinchStartFrame, side));
    updateCircleFrameForModels();
    applyVignetteEffectOnPoint(m_circle->center());
}

void VignetteManager::selectType(long type) {
    if (m_panel) m_panel->tabToolBar->selectDefaultTool(type);
}

void VignetteManager::sliderMoved(double position) {
    if (!m_panel) return;
    m_panel->slider->setValue(position);
    m_panel->onVigntetteSlideValueChanged(m_panel->slider->value());
}

void VignetteManager::vignetteBrightnessSliderValueChanged(std::int64_t kind, double value) {
    if (m_circle) m_circle->setIsSelected(true);
    vignetteBrightnessSliderValueChanged(kind, value, false);
}

void VignetteManager::vignetteBrightnessSliderValueChanged(std::int64_t kind, double value,
                                                           bool fromCoreData) {
    log::logf(log::Level::Debug, "vignette slider value changed to %f for %ld", value,
              static_cast<long>(kind));
    if (!m_params) return;
    if (kind == 0) m_params->vignette.outer = value;
    if (kind == 1) m_params->vignette.inner = value;
    if (!fromCoreData) applyEdits();
}

void VignetteManager::resetClicked() {
    if (m_circle) {
        m_circle->setFrame(m_defaultFrame);
        setCircleViewCenterInContainerView();
        updateCircleFrameForModels();
        applyVignetteEffectOnPoint(m_circle->center(), false);
    }
    if (!m_params) return;
    m_params->vignette.outer = 0;
    m_params->vignette.inner = 0;
    applyEdits();
}

void VignetteManager::setVignettes(std::vector<std::shared_ptr<VignetteBrightness>> vignettes) {
    if (!m_panel) return;
    std::erase(vignettes, nullptr);
    for (std::int64_t type = 0; type < 2; ++type)
        if (std::none_of(vignettes.begin(), vignettes.end(),
                         [type](const auto& v) { return v->type == type; }))
            vignettes.push_back(VignetteBrightness::initWithType(type, 0, -100, 100, ui::Rect()));
    for (auto& v : vignettes) {
        if (!std::isfinite(v->value)) {
            log::logf(log::Level::Warning, "vignette record of kind %ld has no usable value; using 0",
                      static_cast<long>(v->type));
            v->value = 0;
        }
        v->value = std::clamp(v->value, -1.0, 1.0);
    }
    m_panel->setVignetteBrightness(vignettes);
    for (auto& v : vignettes)
        vignetteBrightnessSliderValueChanged(v->type, v->value, true);
    const auto frame = vignettes.front()->circleFrame;
    if (m_circle) {
        if (circletool::isUsableFrame(frame)) {
            m_circle->setFrame(frame);
        } else {
            if (frame.width() != 0 || frame.height() != 0 || frame.x() != 0 || frame.y() != 0)
                log::logf(log::Level::Warning,
                          "vignette circle frame is not usable; the default circle is used");
            m_circle->setFrame(m_defaultFrame);
        }
        updateCircleFrameForModels();
        applyVignetteEffectOnPoint(m_circle->center(), false);
    }
}

} // namespace tintora
