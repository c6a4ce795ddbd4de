/*
 * Keeps the vignette settings in m_params in step with the circle on the canvas and the panel's
 * two brightness records. Slider changes arrive from the panel as delegate calls and set outer or
 * inner; circle changes arrive through circleChanged, which copies the frame into the records and
 * recomputes centre and radius. Both paths end in applyEdits, while restoring records only fills
 * in the settings. The panel exists only after addVignetteControllerInView, so setVignettes does
 * nothing before it.
 */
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
    // Sizes follow the GPU view's diagonal: one of 1000 allows a circle up to 900 wide and gives a
    // default side of 630, centred in the canvas.
    const double d = circletool::diagonalLength(g ? g->bounds().size : ui::Size{});
    m_maxWidth = d * 0.9;
    m_defaultFrame = circletool::centredSquare(c ? c->bounds() : ui::Rect(), m_maxWidth * 0.7);
    placeCircle(ui::make<PECircleView>(m_defaultFrame), "vignetteCircle");
}

void VignetteManager::configVignetteFilter() {
    if (!m_params) return;
    auto& v = m_params->vignette;
    v.center = {0.5, 0.5};
    v.start = 0;
    v.end = getVignettedEnd();
}

double VignetteManager::getVignettedEnd() const {
    return m_circle ? circletool::radiusFraction(m_circle->frame(), canvas(), gpu()) : 0;
}

// The point gives only the centre; the radius is read again from the circle's frame, so a resized
// circle takes effect here too. Pass false when applyEdits should not run yet.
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
    showCircle(!hidden);
}

void VignetteManager::circleChanged() {
    updateCircleFrameForModels();
    applyVignetteEffectOnPoint(m_circle->center());
}

// The minimum is applied last, so it wins even when m_maxWidth is smaller, as when the GPU view
// has no size.
double VignetteManager::pinchedSide(double side) const {
    return std::max(std::min(side, m_maxWidth), kMinimumSide);
}

void VignetteManager::selectType(long type) {
    if (m_panel) m_panel->tabToolBar->selectDefaultTool(type);
}

void VignetteManager::sliderMoved(double position) {
    if (!m_panel) return;
    m_panel->slider->setValue(position);
    m_panel->onVigntetteSlideValueChanged(m_panel->slider->value());
}

// A change from the panel also selects the circle; restored values go straight to the overload
// below with fromCoreData true, which skips applyEdits.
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

// The circle is put back first without processing, so applyEdits runs once, after both
// brightnesses are zero too.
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
    // Nulls go first because the search below dereferences the records. The loop then ensures one
    // record each for types 0 and 1, so front() further down has an element to return.
    std::erase(vignettes, nullptr);
    for (std::int64_t type = 0; type < 2; ++type)
        if (std::none_of(vignettes.begin(), vignettes.end(),
                         [type](const auto& v) { return v->type == type; }))
            vignettes.push_back(VignetteBrightness::initWithType(type, 0, -100, 100, ui::Rect()));
    for (auto& v : vignettes) {
        // Clamping would let NaN through, so non-finite values become 0 first.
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
    // The first record's frame stands for both, copied here before updateCircleFrameForModels
    // overwrites it.
    const auto frame = vignettes.front()->circleFrame;
    if (m_circle) {
        if (circletool::isUsableFrame(frame)) {
            m_circle->setFrame(frame);
        } else {
            // An all-zero frame is what default records carry, so it gets the default circle
            // without a warning.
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
