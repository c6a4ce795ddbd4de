/*
 * Connects the lens-blur panel and the circle drawn over the photo with the lens-blur edit
 * parameters. A slider move or a circle change updates the circle first, then copies its frame
 * into the controls, converts its geometry to fractions for m_params and applies the edits. The
 * circle is thus the source for centre and radii, while the sliders set blur strength, transition
 * width and darkening. Restoring saved controls takes the same route but holds back the frame copy
 * and the rendering until the stored frame has been read.
 */
#include "photoeditor/LensBlurManager.h"

#include "photoeditor/CircleToolGeometry.h"
#include "photoeditor/PEGaussianSelectiveBlurFilter.h"
#include "photoeditor/PEVignetteFilter.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace tintora {

namespace ui = platform::ui;
namespace log = platform::foundation::log;

namespace {

std::string lensBlurSizeText(ui::Size s) {
    return log::format("{%g, %g}", s.width, s.height);
}

std::string lensBlurFrameText(const ui::Rect& r) {
    return log::format("{{%g, %g}, {%g, %g}}", r.x(), r.y(), r.width(), r.height());
}

} // namespace

LensBlurManager::~LensBlurManager() {
    log::debug("dealloc LensBlurManager");
}

// Sizes derive from the diagonal of the GPU view: with m_diagonal at 500 the transition can widen
// by up to 75 and the default circle frame is 200 on a side. They are computed here once, before
// the circle is placed with them.
void LensBlurManager::addLensBlurControllerInView(const ui::ViewPtr& host,
                                                  const platform::graphics::ImagePtr&,
                                                  TabBarManagerDelegate* delegate) {
    m_delegate = delegate;
    m_panel = LensBlurView::createInView(host);
    m_panel->setDelegate(this);
    auto* c = canvas();
    auto* g = gpu();
    m_diagonal = circletool::diagonalLength(g ? g->bounds().size : ui::Size{});
    m_transitionMax = m_diagonal * 0.15;
    m_defaultFrame = circletool::centredSquare(c ? c->bounds() : ui::Rect(), m_diagonal * 0.4);
    placeCircle(PECircleView::initWithOuterCircleInFrame(m_defaultFrame, kDefaultGap), "lensBlurCircle");
}

// Sets the blur to zero and centres the darkening. The circle should be placed beforehand, since
// without one getCircleRadius yields 0 for the end of the darkening.
void LensBlurManager::configFilters() {
    if (!m_params) return;
    auto& lens = m_params->lensBlur;
    lens.radius = 0;
    lens.darkening.center = {0.5, 0.5};
    lens.darkening.start = 0;
    lens.darkening.end = getCircleRadius();
}

double LensBlurManager::getCircleRadius() const {
    const double r = m_circle ? circletool::radiusFraction(m_circle->frame(), canvas(), gpu()) : 0;
    log::logf(log::Level::Debug, "vignette end: %f", r);
    return r;
}

// The middle ring is the outer frame drawn in by half the gap on each side: a frame 200 wide with
// a gap of 40 leaves 160. The floor of 0 keeps a gap larger than the frame from giving a negative
// size.
double LensBlurManager::getExcludeBlurSize() const {
    if (!m_circle) return 0;
    const auto f = m_circle->frame();
    const double gap = m_circle->circleGap;
    const ui::Rect middle(f.x() + gap / 2, f.y() + gap / 2, std::max(0.0, f.width() - gap),
                          std::max(0.0, f.height() - gap));
    return circletool::radiusFraction(middle, canvas(), gpu());
}

// Darkening and blur share one centre and outer radius, so both follow the circle together. Pass
// false for processFilterChain to write the parameters without rendering, as when further values
// are about to change.
void LensBlurManager::updateFilterEffectOnPoint(ui::Point p, bool processFilterChain) {
    if (!m_params) return;
    if (m_circle) log::debug([&] { return "Circle View Frame: " + lensBlurFrameText(m_circle->frame()); });
    const auto centre = circletool::pointFraction(p, canvas(), gpu());
    const double r = getCircleRadius(), b = getExcludeBlurSize();
    log::logf(log::Level::Debug, "lens blur centre (%f, %f), radius %f", centre.x, centre.y, r);
    auto& lens = m_params->lensBlur;
    lens.darkening.center = centre;
    lens.darkening.start = 0;
    lens.darkening.end = r;
    lens.point = centre;
    lens.circleRadius = r;
    lens.sharpRadius = b;
    if (processFilterChain) applyEdits();
}

// Every control carries the same frame, so setLensBlurControls can take it from whichever control
// comes first.
void LensBlurManager::updateCircleFrameForModels() {
    if (!m_circle || !m_panel) return;
    for (auto& c : m_panel->controls) {
        c->circleFrame = m_circle->frame();
        log::debug([&] { return "coredata: Circle View Frame: " + lensBlurFrameText(c->circleFrame); });
    }
}

const std::vector<std::shared_ptr<LensBlurControl>>& LensBlurManager::getLensBlurControls() const {
    // Static so that the returned reference stays valid when there is no panel.
    static const std::vector<std::shared_ptr<LensBlurControl>> none;
    return m_panel ? m_panel->controls : none;
}

void LensBlurManager::setIsCircleHidden(bool hidden) {
    showCircle(!hidden);
}

// With a frame of 200 and the gap going from 40 to 60, the outer ring becomes 220 and the middle
// one stays at 160. The frame grows from its origin, so the old centre is saved first and restored
// at the end; otherwise the circle would drift by 10 points.
void LensBlurManager::updateCircleViewUsingGap(double gap) {
    if (!m_circle) return;
    const auto centre = m_circle->center();
    const double g0 = m_circle->circleGap;
    const auto f = m_circle->frame();
    log::debug([&] { return "Old size: " + lensBlurSizeText(f.size); });
    // The outer ring grows or shrinks with the gap; the middle ring keeps its size.
    const ui::Size grown{f.width() + gap - g0, f.height() + gap - g0};
    log::debug([&] { return "New size: " + lensBlurSizeText(grown); });
    m_circle->setFrameWithGap(ui::Rect(f.x(), f.y(), grown.width, grown.height), gap);
    m_circle->setCenterAndRedraw(centre);
}

void LensBlurManager::circleChanged() {
    updateCircleFrameForModels();
    updateFilterEffectOnPoint(m_circle->center());
}

// Limits the outer side during a pinch; a circle must exist. The upper limit keeps the middle ring
// within 0.75 of the diagonal: with a diagonal of 500 and a gap of 40, the side stops at 415. At
// the lower end the middle ring is held at the diameter of the centre circle.
double LensBlurManager::pinchedSide(double side) const {
    const double gap = m_circle->circleGap;
    side = std::min(side, m_diagonal * 0.75 + gap);
    if (m_circle->isCenterAndMidCircleWidthSameForOuterRectSize({side, side}))
        side = gap + 2 * PECircleView::kCenterCircleRadius;
    return side;
}

void LensBlurManager::selectType(long type) {
    if (m_panel) m_panel->tabToolBar->selectDefaultTool(type);
}

void LensBlurManager::sliderMoved(double position) {
    if (!m_panel) return;
    m_panel->slider->setValue(position);
    // Reads the value back from the slider, so the panel works with what the slider actually
    // holds.
    m_panel->onSliderValueChanged(m_panel->slider->value());
}

void LensBlurManager::lensBlurSliderValueChanged(std::int64_t kind, double value) {
    if (m_circle) m_circle->setIsSelected(true);
    lensBlurSliderValueChanged(kind, value, false);
}

// Kind 0 sets the blur radius (0.5 gives 35), kind 1 the gap between the rings and kind 2 the
// darkening (1 gives -0.5). With fromCoreData set nothing is rendered, and the circle's frame is
// not copied into the controls, because that would overwrite the stored frame before
// setLensBlurControls has read it.
void LensBlurManager::lensBlurSliderValueChanged(std::int64_t kind, double v, bool fromCoreData) {
    log::logf(log::Level::Debug, "lens blur slider value changed to %f for %ld", v, static_cast<long>(kind));
    if (kind == 2 && m_params) m_params->lensBlur.darkening.outer = -0.5 * v;
    if (kind == 1) {
        updateCircleViewUsingGap(m_transitionMax * v + kDefaultGap);
        if (fromCoreData) return;
        if (m_circle) log::logf(log::Level::Debug, "gap between circles %f", m_circle->circleGap);
        updateCircleFrameForModels();
    }
    if (kind == 0 && m_params) {
        m_params->lensBlur.radius = v * 100 * 0.7;
        log::logf(log::Level::Debug, "blur value %f", m_params->lensBlur.radius);
    }
    if (!fromCoreData && m_circle) updateFilterEffectOnPoint(m_circle->center());
}

void LensBlurManager::onResetButtonClicked() {
    if (m_circle) {
        m_circle->setFrameWithGap(m_defaultFrame, kDefaultGap);
        setCircleViewCenterInContainerView();
        updateCircleFrameForModels();
        // Only the parameters are written here; the single applyEdits at the end renders position,
        // blur and darkening together.
        updateFilterEffectOnPoint(m_circle->center(), false);
    }
    if (!m_params) return;
    m_params->lensBlur.radius = 0;
    m_params->lensBlur.darkening.outer = 0;
    applyEdits();
}

void LensBlurManager::setLensBlurControls(std::vector<std::shared_ptr<LensBlurControl>> controls) {
    if (!m_panel) return;
    // Null entries go first because the type check dereferences each control. Afterwards each of
    // the types 0 to 2 is present, so the list cannot be empty when front is used below.
    std::erase(controls, nullptr);
    for (std::int64_t type = 0; type < 3; ++type)
        if (std::none_of(controls.begin(), controls.end(), [type](const auto& c) { return c->type == type; }))
            controls.push_back(LensBlurControl::initWithType(type, 0, 0, 0, ui::Rect()));
    for (auto& c : controls) {
        // Needed before the clamp, which would let NaN through because comparisons with it are
        // false.
        if (!std::isfinite(c->value)) {
            log::logf(log::Level::Warning, "lens-blur record of kind %ld has no usable value; using 0",
                      static_cast<long>(c->type));
            c->value = 0;
        }
        c->value = std::clamp(c->value, 0.0, 1.0);
    }
    m_panel->setLensBlurControls(controls);
    // The transition has to be restored before the frame is placed, since the gap read below comes
    // from it.
    for (auto& c : controls)
        lensBlurSliderValueChanged(c->type, c->value, true);
    const auto frame = controls.front()->circleFrame;
    if (!m_circle) return;
    const double gap = m_circle->circleGap;
    // A frame no wider than the gap would leave no room for the middle ring.
    if (circletool::isUsableFrame(frame) && frame.width() > gap) {
        m_circle->setFrameWithGap(frame, gap);
    } else {
        // An all-zero frame is what a newly added control holds, so it gets the default circle
        // without a warning.
        if (frame.width() != 0 || frame.height() != 0 || frame.x() != 0 || frame.y() != 0)
            log::logf(log::Level::Warning,
                      "lens-blur handle frame is not usable; the default handle is used");
        // The default handle, its outer ring widened by the restored transition.
        const double side = m_defaultFrame.width() + gap - kDefaultGap;
        m_circle->setFrameWithGap(circletool::centredSquare(m_defaultFrame, side), gap);
    }
    // From here on the controls hold the frame really in use, including when the default replaced
    // a stored one.
    updateCircleFrameForModels();
    updateFilterEffectOnPoint(m_circle->center(), false);
    log::debug([&] { return "At reload end: Circle View Frame: " + lensBlurFrameText(m_circle->frame()); });
}

} // namespace tintora
