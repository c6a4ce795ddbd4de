/*
 * Keeps one point list per channel and carries each change from the panel or the grid into the
 * shared edit parameters, then asks the edit manager to apply them. A tab press selects a channel
 * and reloads the grid from its record; a drag travels the other way, from the grid into the
 * record, the parameters and the apply. The records hold the state, while the grid and the
 * parameters are copies refreshed from them. The manager and parameters must be set before edits
 * have an effect; until then only records and grid change.
 */
#include "photoeditor/CurveTuneManager.h"

#include "device/DeviceDetector.h"
#include "ui/VRNColor.h"

#include "platform/foundation/Log.h"
#include "platform/gl/filters/ToneCurveFilter.h"
#include "platform/graphics/Font.h"

#include <algorithm>

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;
namespace log = platform::foundation::log;

namespace {

std::vector<platform::gl::ToneCurve::Point> curveTuneEnginePoints(const std::vector<gfx::Point>& points) {
    std::vector<platform::gl::ToneCurve::Point> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back({p.x, p.y});
    return out;
}

} // namespace

// The grid is a subview of the canvas, not of the panel, and holds a raw delegate pointer to this
// object, so it has to leave the canvas when the controller goes.
CurveTuneManager::~CurveTuneManager() {
    log::debug("dealloc CurveTuneManager");
    if (m_curveView) m_curveView->removeFromSuperview();
}

const std::vector<gfx::Point>& CurveTuneManager::defaultCurvePoints() {
    return Curve::getCurveDefaultPoints();
}

void CurveTuneManager::addCurveToneControllerInView(const ui::ViewPtr& host, const gfx::ImagePtr&,
                                                    TabBarManagerDelegate* delegate) {
    m_delegate = delegate;
    m_panel = CurveTuneView::createInView(host);
    m_panel->setCurveValueUpdatedDelegate(this);
    // Records restored before the panel opens are kept; only an empty list is filled with identity
    // curves.
    if (m_curves.empty()) fillMissingChannels();
    // The grid over the photo, above the panel area.
    auto parent = m_delegate ? m_delegate->getCircleParentView() : nullptr;
    const double hostW = host ? host->bounds().width() : 0, hostH = host ? host->bounds().height() : 0;
    const bool pad = DeviceDetector::isIPad();
    const double side = pad ? 500 : std::max(40.0, hostW - 40);
    const double x = pad ? (hostW - 500) * 0.5 : 20;
    const double parentH = parent ? parent->bounds().height() : 0;
    // The grid sits 75 points above the panel, and 34 more on a notched device. With a 700-point
    // canvas, a 60-point host and a 350-point grid, y is 215, or 181 with a notch. Without a
    // parent the height counts as 0, y turns negative and ends up as 0.
    double y = parentH - hostH - side - 75 - (DeviceDetector::hasNotch() ? 34 : 0);
    // A canvas shorter than the grid and the panel: keep the grid on the canvas.
    if (y < 0) y = std::max(0.0, (parentH - side) / 2);
    m_curveView = CurveView::create(ui::Rect(x, y, side, side));
    m_curveView->setCurveGirdDelegate(this);
    m_curveView->setUserInteractionEnabled(false, 1);
    m_curveView->setCurveIsVisible(false, 1);
    m_curveView->setHidden(true);
    if (parent) parent->addSubview(m_curveView);
}

void CurveTuneManager::initializeFilters() {
    updateUiBasedOnSelectionAndProcessFilterChain(false);
}

// New records go at the end, so the position in m_curves says nothing about the channel; look
// records up by type. If two records share a type, the first one is read and written.
void CurveTuneManager::fillMissingChannels() {
    for (std::int64_t type = 0; type < 4; ++type) {
        const bool present =
            std::any_of(m_curves.begin(), m_curves.end(), [type](const auto& c) { return c->type == type; });
        if (!present) m_curves.push_back(CurveTune::initWithType(type, defaultCurvePoints()));
    }
}

void CurveTuneManager::setCurveTunes(std::vector<std::shared_ptr<CurveTune>> curves) {
    // Null entries go first because the loops below, and the later lookups, dereference each
    // record.
    std::erase(curves, nullptr);
    m_curves = std::move(curves);
    for (auto& c : m_curves)
        if (!platform::gl::ToneCurve::isValid(curveTuneEnginePoints(c->points)) ||
            c->points.size() > CurveTune::kMaxPoints) {
            log::logf(log::Level::Warning, "curve of channel %ld is not a usable curve; using the identity",
                      static_cast<long>(c->type));
            // The record is shared, so whoever else holds it sees the replaced points too.
            c->points = defaultCurvePoints();
        }
    fillMissingChannels();
    updateUiBasedOnSelectionAndProcessFilterChain(false);
}

// Returns a copy, empty when the channel has no record; updateImageBasedonPoints turns an empty
// list into the identity.
std::vector<gfx::Point> CurveTuneManager::getCurvePointsForType(std::int64_t type) const {
    for (const auto& c : m_curves)
        if (c->type == type) return c->points;
    return {};
}

// Stores the points unchecked and leaves the grid and the parameters alone. A type without a
// record is ignored.
void CurveTuneManager::setCurvePointsForType(std::int64_t type, const std::vector<gfx::Point>& points) {
    for (auto& c : m_curves)
        if (c->type == type) {
            c->points = points;
            return;
        }
}

void CurveTuneManager::setIsCurveHidden(bool hidden) {
    if (m_curveView) m_curveView->setHidden(hidden);
}

gfx::Color CurveTuneManager::getSelectedTypeColor() const {
    static const char* const kCurveColours[] = {"FFFFFF", "F44336", "4CAF50", "03A9f4"};
    // Keeps the table index in range whatever the selection holds: 7 reads the last entry, -1 the
    // first.
    const long i = std::clamp(m_selectedType, 0L, 3L);
    return VRNColor::colorWithHexaValue(kCurveColours[i], 0.6);
}

void CurveTuneManager::updateUiBasedOnSelectionAndProcessFilterChain(bool process) {
    const auto points = getCurvePointsForType(m_selectedType);
    if (m_curveView) {
        auto& v = *m_curveView;
        // Type 0 uses grid curve 0; types 1 to 3 share curve 1, reloaded with the points and
        // colour of the selected one. For type 2, shown is 1 and other is 0.
        const int shown = m_selectedType == 0 ? 0 : 1, other = 1 - shown;
        // Both curves' points lie in the same view and can overlap, so the one not shown must be
        // disabled and hidden or it could catch the touch.
        v.setUserInteractionEnabled(false, other);
        v.setCurveIsVisible(false, other);
        v.setCurveIsVisible(true, shown);
        v.setUserInteractionEnabled(true, shown);
        v.setPoints(points, shown);
        v.setPointColor(getSelectedTypeColor(), shown);
        v.setCurveColor(getSelectedTypeColor(), shown);
    }
    // Copies all four channels, not just the selected one, so the parameters match the records
    // even when nothing is applied yet.
    for (std::int64_t type = 0; type < 4; ++type)
        updateImageBasedonPoints(getCurvePointsForType(type), type);
    if (process) applyEdits();
}

void CurveTuneManager::updateImageBasedonPoints(const std::vector<gfx::Point>& points, std::int64_t type) {
    // The range check comes before the cast, which would turn a negative type into a huge index.
    if (!m_params || type < 0 || type >= PhotoEditParams::kCurveChannels) return;
    m_params->curves[static_cast<std::size_t>(type)] = points.empty() ? defaultCurvePoints() : points;
}

void CurveTuneManager::applyEdits() {
    if (m_manager && m_params) m_manager->apply(*m_params);
}

void CurveTuneManager::curveSelectionChangedForType(long type) {
    // The selection must change before the refresh, which reads it to pick the points, the colour
    // and the grid curve.
    m_selectedType = type;
    if (m_panel) m_panel->selectedType = type;
    setIsCurveHidden(false);
    updateUiBasedOnSelectionAndProcessFilterChain(true);
}

// The grid reports points without saying which curve they belong to, so they are credited to the
// selected channel. Grid resets arrive here as well as drags.
void CurveTuneManager::toneCurveDidChange(const std::vector<gfx::Point>& points) {
    setCurvePointsForType(m_selectedType, points);
    updateImageBasedonPoints(points, m_selectedType);
    applyEdits();
}

void CurveTuneManager::onToggleCurveVisibilityClicked() {
    if (m_curveView) m_curveView->setHidden(!m_curveView->isHidden());
}

void CurveTuneManager::onResetClicked() {
    for (auto& c : m_curves)
        c->points = defaultCurvePoints();
    // With a grid present this calls back into toneCurveDidChange, which applies once while only
    // the selected channel is reset in the parameters. The loop below resets all four, and the
    // final apply covers them.
    if (m_curveView) m_curveView->resetPoints();
    for (std::int64_t type = 0; type < 4; ++type)
        updateImageBasedonPoints(defaultCurvePoints(), type);
    setIsCurveHidden(false);
    applyEdits();
}

void CurveTuneManager::manualResetAfterFilterChange() {
    onResetClicked();
    // Has to follow the reset, which shows the grid.
    setIsCurveHidden(true);
}

} // namespace tintora
