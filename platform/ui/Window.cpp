/*
 * Takes touches in from the host and gives painted pixels back. injectTouches updates the Touch
 * objects in m_touches and passes the changed ones to dispatch, which feeds gesture recognisers,
 * then views, and then drops lifted fingers or parks them in m_heldTouches until
 * releaseHeldTouches or a cancel settles them. Dirty marks gather in m_dirty and m_dirtyParts
 * until renderDirty paints them into the lasting m_frameBuffer; the renderImage calls paint afresh
 * and do not use those marks up. Each of these renders lays the tree out first.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/BackdropBlur.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureArbiter.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform::ui {

using foundation::RunLoop;

namespace {
// Taps closer than this in time (seconds) and space (points) count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;
} // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame), m_arbiter(std::make_unique<GestureArbiter>(this)) {
    m_window = this;
    Application::shared().registerWindow(this);
}

Window::~Window() {
    // The views let go below may still mark themselves dirty: nothing is kept of that.
    m_closing = true;
    // The constructor gave Application a raw pointer to this window, so it is taken back before
    // the object goes.
    Application::shared().unregisterWindow(this);
    // Emptied by hand because m_arbiter is declared after both containers and would otherwise be
    // destroyed before the touches in them.
    m_touches.clear();
    m_heldTouches.clear();
    if (m_frameBuffer) cairo_surface_destroy(m_frameBuffer);
    if (m_scratch) cairo_surface_destroy(m_scratch);
}

WindowPtr Window::create() {
    return make<Window>(Screen::main().bounds());
}
WindowPtr Window::create(const Rect& frame) {
    return make<Window>(frame);
}

// ---------------------------------------------------------------- root controller and visibility

void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    TINTORA_ASSERT_MAIN_THREAD();
    if (vc == m_rootViewController) return;
    auto old = m_rootViewController;
    if (old) {
        auto ov = old->viewIfLoaded();
        if (ov && ov->superview() == this) {
            // The old controller hears that it disappears only if it was told that it appeared,
            // which keeps these calls paired.
            bool shown = m_rootAppeared;
            if (shown) old->beginAppearanceTransition(false, false);
            ov->removeFromSuperview();
            if (shown) old->endAppearanceTransition();
        }
    }
    // Must be cleared before installRootView, which would otherwise take the new controller as
    // already shown and send it no appearance calls.
    m_rootAppeared = false;
    m_rootViewController = vc;
    installRootView();
}

// The root controller's view goes in at once; it gets its appearance calls once the
// window is visible.
void Window::installRootView() {
    auto vc = m_rootViewController;
    if (!vc) return;
    auto v = vc->view();
    if (!v) return;
    // A controller set while the window is not visible has its view inserted without appearance
    // calls. makeKeyAndVisible then comes back here, finds the view in place and sends just the
    // calls; a further run does neither.
    bool appear = m_visible && !m_rootAppeared;
    if (appear) vc->beginAppearanceTransition(true, false);
    if (v->superview() != this) {
        v->setFrame(bounds());
        v->autoresizingMask = FlexibleWidth | FlexibleHeight;
        insertSubview(v, 0);
    }
    if (appear) {
        // Set before the end call, so code run from that call that shows the window again does not
        // start a second appearance.
        m_rootAppeared = true;
        vc->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    TINTORA_ASSERT_MAIN_THREAD();
    // installRootView reads this flag to decide on appearance calls, so it is set first.
    m_visible = true;
    setHidden(false);
    installRootView();
    makeKeyWindow();
}

void Window::makeKeyWindow() {
    Application::shared().setKeyWindow(this);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

graphics::EdgeInsets Window::safeAreaInsets() const {
    // Insets set by hand win even when they are zero, which is why a separate flag records them.
    // Otherwise the profile's insets apply only if both size and origin match the screen exactly;
    // a window moved down by one point gets none.
    if (m_safeAreaSet) return m_safeAreaInsets;
    const auto& p = DeviceProfile::current();
    Rect f = frame();
    if (f.size == p.screenSize && f.origin == Point{0, 0}) return p.safeAreaInsets;
    return {};
}

double Window::screenScale() const {
    return m_scale > 0 ? m_scale : DeviceProfile::current().scale;
}

// ---------------------------------------------------------------- touches

bool Window::injectTouch(int fingerId, TouchPhase phase, Point windowPoint) {
    return injectTouches({{fingerId, phase, windowPoint}});
}

// All the changes get one timestamp and are applied before a single dispatch, so the two fingers
// of a pinch are seen together at their new places.
bool Window::injectTouches(const std::vector<TouchInput>& inputs) {
    double now = RunLoop::main().now();
    std::vector<Touch*> changed;
    for (const auto& in : inputs) {
        auto it = m_touches.find(in.fingerId);
        TouchPhase phase = in.phase;
        if (phase == TouchPhase::Began && it != m_touches.end()) phase = TouchPhase::Moved;
        if (phase == TouchPhase::Began) {
            // Blocking stops new fingers only. Those already down still move and lift, so none
            // stays behind in m_touches; later changes of a finger dropped here find no entry and
            // are skipped.
            if (Application::shared().isIgnoringInteractionEvents()) continue;
            auto t = std::make_unique<Touch>(in.fingerId, this, in.location, now);
            // The time runs from the last lift to this touch-down. After a lift at 10.0 s at (100,
            // 100), a touch at 10.3 s at (120, 130) is 0.3 s and about 36 points away, so its
            // count is one higher; at 10.4 s it would start again from 1. A negative time means
            // nothing has lifted yet.
            bool again = m_lastTapTime >= 0 && now - m_lastTapTime <= kMultiTapInterval &&
                         in.location.distanceTo(m_lastTapPoint) <= kMultiTapDistance;
            t->m_tapCount = again ? m_lastTapCount + 1 : 1;
            // The view is chosen once, at touch-down, and stays the target wherever the finger
            // goes. With no view hit, the finger is still tracked but gets no recognisers.
            t->m_view = hitTest(in.location, nullptr);
            if (t->m_view) m_arbiter->attach(t.get());
            changed.push_back(t.get());
            m_touches[in.fingerId] = std::move(t);
            continue;
        }
        if (it == m_touches.end()) continue;
        Touch* t = it->second.get();
        if (phase == TouchPhase::Stationary) continue;
        t->m_previous = t->m_location;
        t->m_location = in.location;
        t->m_timestamp = now;
        t->m_phase = phase;
        // A cancelled touch leaves the tap record as it was, so it neither starts nor extends a
        // multi-tap.
        if (phase == TouchPhase::Ended) {
            m_lastTapTime = now;
            m_lastTapPoint = in.location;
            m_lastTapCount = t->m_tapCount;
        }
        changed.push_back(t);
    }
    if (changed.empty()) return false;
    dispatch(changed);
    return true;
}

std::vector<Touch*> Window::activeTouches() const {
    std::vector<Touch*> out;
    for (auto& [id, t] : m_touches)
        out.push_back(t.get());
    return out;
}

std::vector<Touch*> Window::activeTouchesAndHeld() const {
    auto out = activeTouches();
    for (auto& t : m_heldTouches)
        out.push_back(t.get());
    return out;
}

void Window::cancelAllTouches() {
    // The list is built first because injectTouches ends up erasing from m_touches, which must not
    // happen while it is being walked.
    std::vector<TouchInput> in;
    for (auto& [id, t] : m_touches)
        in.push_back({id, TouchPhase::Cancelled, t->m_location});
    if (!in.empty()) injectTouches(in);
    // Held ends will never be decided in the user's favour now.
    for (auto& t : m_heldTouches)
        cancelTouchInView(t.get());
    m_heldTouches.clear();
}

// During dispatch a lifting finger is still in m_touches and so is part of the event. A touch
// parked in m_heldTouches is not.
Event Window::makeEvent() const {
    return Event(RunLoop::main().now(), activeTouches());
}

void Window::dispatch(const std::vector<Touch*>& changed) {
    TINTORA_ASSERT_MAIN_THREAD();
    m_arbiter->flushResets();
    m_arbiter->beginDispatch();
    Event event = makeEvent();
    // The changes are handled phase by phase in this fixed order: if one finger lands while
    // another moves, the landing is reported first, to recognisers and views alike.
    for (TouchPhase phase :
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        std::vector<Touch*> group;
        for (auto* t : changed)
            if (t->m_phase == phase) group.push_back(t);
        if (group.empty()) continue;

        // Recognisers first, each with the touches of this event it tracks.
        std::vector<GestureRecognizerPtr> recognizers;
        // A recogniser tracking two fingers of the group is listed once and gets one call with
        // both. The list is a separate copy, so a callback that changes a touch's recognisers does
        // not disturb the loop below.
        for (auto* t : group)
            for (auto& g : t->m_recognizers)
                if (std::find(recognizers.begin(), recognizers.end(), g) == recognizers.end())
                    recognizers.push_back(g);
        for (auto& g : recognizers) {
            std::vector<Touch*> mine;
            for (auto* t : group)
                if (std::find(g->m_touches.begin(), g->m_touches.end(), t) != g->m_touches.end())
                    mine.push_back(t);
            GestureState s = g->state();
            // A recogniser that is disabled, pending, without a view or in some other state gets
            // no call, but it still goes through the clean-up of lifted touches below.
            bool live =
                g->m_view && g->isEnabled() && !g->m_pending &&
                (s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed);
            if (live && !mine.empty()) {
                // The location is the mean over the touches it tracks, not just those that
                // changed: fingers at (10, 20) and (30, 40) give (20, 30). As `mine` is drawn from
                // that same list, the divisor is at least one.
                Point sum;
                for (auto* t : g->m_touches)
                    sum = sum + t->m_location;
                g->m_lastLocation = sum * (1.0 / double(g->m_touches.size()));
                switch (phase) {
                case TouchPhase::Began:
                    g->touchesBegan(mine, event);
                    break;
                case TouchPhase::Moved:
                    g->touchesMoved(mine, event);
                    break;
                case TouchPhase::Ended:
                    g->touchesEnded(mine, event);
                    break;
                default:
                    g->touchesCancelled(mine, event);
                    break;
                }
            }
            // Lifted touches are taken out after the callback, so they still count in the location
            // and are in the recogniser's list while it handles the end.
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                auto& tt = g->m_touches;
                for (auto* t : group)
                    tt.erase(std::remove(tt.begin(), tt.end(), t), tt.end());
            }
        }
        deliverToViews(group, phase);
    }
    // Lifted touches are removed only after this call, so the pointers in `changed` and in the
    // event stay usable throughout the delivery.
    m_arbiter->endDispatch();

    // Lifted fingers leave; those whose end is held back wait for their recognisers.
    for (auto* t : changed) {
        if (t->m_phase != TouchPhase::Ended && t->m_phase != TouchPhase::Cancelled) continue;
        auto it = m_touches.find(t->m_fingerId);
        // The entry has to be this very Touch, since the map is looked up again after callbacks
        // have run.
        if (it == m_touches.end() || it->second.get() != t) continue;
        // Ownership moves to the held list, which keeps the Touch at the same address; the erase
        // then removes an empty entry. Without a held flag the erase destroys the Touch.
        if (t->m_endHeld || t->m_beganHeld) m_heldTouches.push_back(std::move(it->second));
        m_touches.erase(it);
    }
}

// Works in two passes: the first settles for each touch whether its view may hear of it now, the
// second gives each view one call with its touches together. A view hears of moves, ends and
// cancels only after it has had the touch-down.
void Window::deliverToViews(const std::vector<Touch*>& touches, TouchPhase phase) {
    std::vector<std::pair<ViewPtr, std::set<Touch*>>> byView;
    for (auto* t : touches) {
        if (t->m_viewCancelled || !t->m_view) continue;
        bool deliver = false;
        switch (phase) {
        case TouchPhase::Began:
            // While a recogniser is undecided the touch-down waits for releaseHeldTouches. Moves
            // in the meantime are dropped, not queued; the view later reads the touch's current
            // location.
            if (GestureArbiter::undecided(t, true)) {
                t->m_beganHeld = true;
            } else {
                t->m_beganDelivered = true;
                deliver = true;
            }
            break;
        case TouchPhase::Moved:
            deliver = t->m_beganDelivered;
            break;
        case TouchPhase::Ended:
            // If the touch-down is still waiting, the end waits with it, so a quick tap can reach
            // the view later as a begin followed by an end.
            if (!t->m_beganDelivered) {
                if (t->m_beganHeld) t->m_endHeld = true;
            } else if (GestureArbiter::undecided(t, false)) {
                t->m_endHeld = true;
            } else {
                deliver = true;
            }
            break;
        default:
            // Clearing both flags makes dispatch discard the touch instead of parking it.
            t->m_beganHeld = false;
            t->m_endHeld = false;
            deliver = t->m_beganDelivered;
            break;
        }
        if (!deliver) continue;
        auto it =
            std::find_if(byView.begin(), byView.end(), [t](const auto& e) { return e.first == t->m_view; });
        if (it == byView.end())
            byView.push_back({t->m_view, {t}});
        else
            it->second.insert(t);
    }
    Event event = makeEvent();
    for (auto& [view, set] : byView) {
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(set, &event);
            break;
        case TouchPhase::Moved:
            view->touchesMoved(set, &event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(set, &event);
            break;
        default:
            view->touchesCancelled(set, &event);
            break;
        }
    }
}

// Goes over fingers still down as well as parked ones, since a touch-down can be held while the
// finger rests on the screen.
void Window::releaseHeldTouches() {
    auto all = activeTouchesAndHeld();
    Event event = makeEvent();
    for (auto* t : all) {
        if (t->m_beganHeld && !GestureArbiter::undecided(t, true)) {
            t->m_beganHeld = false;
            if (!t->m_viewCancelled && t->m_view) {
                t->m_beganDelivered = true;
                t->m_view->touchesBegan({t}, &event);
            }
        }
        // Checked after the begin and only once that is no longer held, so one pass can deliver
        // both but never the end first.
        if (t->m_endHeld && !t->m_beganHeld && !GestureArbiter::undecided(t, false)) {
            t->m_endHeld = false;
            if (!t->m_viewCancelled && t->m_beganDelivered && t->m_view) t->m_view->touchesEnded({t}, &event);
        }
    }
    // A parked touch is destroyed once neither of its halves is waiting.
    m_heldTouches.erase(std::remove_if(m_heldTouches.begin(), m_heldTouches.end(),
                                       [](const auto& t) { return !t->m_beganHeld && !t->m_endHeld; }),
                        m_heldTouches.end());
}

// Takes effect once per touch. The mark makes later deliveries skip this touch, and the view is
// told of the cancel only if it had heard the touch-down.
void Window::cancelTouchInView(Touch* t) {
    if (t->m_viewCancelled) return;
    t->m_viewCancelled = true;
    bool wasHeld = t->m_beganHeld;
    t->m_beganHeld = false;
    t->m_endHeld = false;
    if (!wasHeld && t->m_beganDelivered && t->m_view) {
        Event event = makeEvent();
        t->m_view->touchesCancelled({t}, &event);
    }
}

void Window::detachRecognizer(GestureRecognizer* g) {
    // Parked touches are searched too, as they keep their recogniser lists after leaving
    // m_touches.
    for (auto* t : activeTouchesAndHeld()) {
        auto& rs = t->m_recognizers;
        rs.erase(std::remove_if(rs.begin(), rs.end(), [g](const auto& r) { return r.get() == g; }), rs.end());
    }
}

// ---------------------------------------------------------------- layout and rendering

void Window::layoutIfNeededRecursive() {
    layoutSubtreeIfNeeded();
}

void Window::addDirtyRect(const Rect& r) {
    if (r.isNull() || r.isEmpty() || m_closing) return;
    m_dirty = m_dirty.unionWith(r);
    // Marks far apart stay apart while they are few: two small changes in opposite corners (a
    // loupe, a stroke under the finger) repaint those two places, not all that lies between.
    Rect part = r;
    // The search restarts after a merge because the grown box can reach one that the mark itself
    // missed. With boxes x 0-10, y 0-30 and x 20-30, y 0-10, a mark at x 5-25, y 20-30 touches
    // only the first; their union, x 0-25, y 0-30, then meets the second, leaving one box of x
    // 0-30, y 0-30. The break is needed since the erase invalidates the iterator.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_dirtyParts.begin(); it != m_dirtyParts.end(); ++it) {
            if (!it->intersects(part)) continue;
            part = part.unionWith(*it);
            m_dirtyParts.erase(it);
            merged = true;
            break;
        }
    }
    m_dirtyParts.push_back(part);
    // A ninth separate box collapses the list into the bounding box of all the marks.
    if (m_dirtyParts.size() > kMaxDirtyParts) m_dirtyParts = {m_dirty};
}

namespace {
// An image holding a copy of an ARGB32 surface's pixels.
graphics::ImagePtr copySurface(cairo_surface_t* surface, double scale) {
    // The caller must have flushed the surface, as cairo may otherwise not have finished writing
    // the pixels read here.
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> px;
    // Image::create is given no stride, so its rows must be packed. Rows with padding are copied
    // one by one without it: at width 3 and stride 16, 12 bytes of each row are kept.
    if (stride == w * 4) {
        px.assign(data, data + std::size_t(h) * stride);
    } else {
        px.resize(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(px.data() + std::size_t(y) * w * 4, data + std::size_t(y) * stride,
                        std::size_t(w) * 4);
    }
    return graphics::Image::create(w, h, std::move(px), scale);
}
} // namespace

graphics::ImagePtr Window::renderImage() {
    layoutIfNeededRecursive();
    double s = screenScale();
    Rect b = bounds();
    // The small subtraction absorbs rounding noise: 300.0000000001 gives 300 pixels, not 301,
    // while 300.5 still gives 301.
    int w = int(std::ceil(b.width() * s - 1e-9)), h = int(std::ceil(b.height() * s - 1e-9));
    if (w <= 0 || h <= 0) return nullptr;
    // A scratch surface kept between calls: allocating megabytes per frame costs more
    // than painting them.
    if (!m_scratch || cairo_image_surface_get_width(m_scratch) != w ||
        cairo_image_surface_get_height(m_scratch) != h) {
        if (m_scratch) cairo_surface_destroy(m_scratch);
        m_scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_t* cr = cairo_create(m_scratch);
    cairo_scale(cr, s, s);
    cairo_set_source_rgba(cr, clearColor.red, clearColor.green, clearColor.blue, clearColor.alpha);
    // SOURCE replaces the pixels, alpha included. With OVER, a translucent clear colour would let
    // the previous picture in the scratch surface show through.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_translate(cr, -b.x(), -b.y());
    ViewRenderer::renderRoot(cr, *this, s, false);
    cairo_destroy(cr);
    cairo_surface_flush(m_scratch);
    return copySurface(m_scratch, s);
}

graphics::ImagePtr Window::renderImage(const Rect& area) {
    layoutIfNeededRecursive();
    double s = screenScale();
    Rect a = area.intersection(bounds());
    if (a.isNull()) return nullptr;
    // The area grows outwards to whole pixels: at scale 2, x from 10.3 to 15.3 is 20.6 to 30.6, so
    // it starts at pixel 20, ends at 31 and is 11 wide.
    double x0 = std::floor(a.x() * s), y0 = std::floor(a.y() * s);
    int w = int(std::ceil(a.maxX() * s - 1e-9) - x0), h = int(std::ceil(a.maxY() * s - 1e-9) - y0);
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, clearColor.red, clearColor.green, clearColor.blue, clearColor.alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // This shift is in pixels and so precedes the scale; after it, the shift would be multiplied
    // by s.
    cairo_translate(cr, -x0, -y0);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -bounds().x(), -bounds().y());
    ViewRenderer::renderRoot(cr, *this, s, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = copySurface(surface, s);
    cairo_surface_destroy(surface);
    return image;
}

void Window::ensureFrameBuffer() {
    double s = screenScale();
    Rect b = bounds();
    int w = int(std::ceil(b.width() * s - 1e-9)), h = int(std::ceil(b.height() * s - 1e-9));
    // A change of scale alone also needs a new buffer, even where the pixel size happens to stay
    // the same.
    if (m_frameBuffer && w == m_fbWidth && h == m_fbHeight && s == m_fbScale) return;
    if (m_frameBuffer) cairo_surface_destroy(m_frameBuffer);
    m_frameBuffer = nullptr;
    m_fbWidth = w;
    m_fbHeight = h;
    m_fbScale = s;
    if (w <= 0 || h <= 0) return;
    m_frameBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The new buffer holds no picture yet, so the whole window is marked. renderDirty has to call
    // this before it takes the dirty parts.
    addDirtyRect(b);
}

Rect Window::renderDirty() {
    // These three steps can add marks, so they come before the marks are taken and are painted in
    // this same frame.
    layoutIfNeededRecursive();
    AnimationEngine::shared().markAnimatedAreas();
    ensureFrameBuffer();
    Rect b = bounds();
    // The marks are taken out before painting, so one made while the tree is drawn is kept for the
    // next call.
    std::vector<Rect> parts = std::exchange(m_dirtyParts, {});
    if (parts.empty() && !m_dirty.isNull()) parts.push_back(m_dirty);
    m_dirty = Rect::null();
    if (!m_frameBuffer) return Rect::null();
    // Whole pixels only, so a partial repaint matches a full one exactly.
    double s = m_fbScale;
    std::vector<Rect> pixels;
    Rect px = Rect::null();
    for (const Rect& part : parts) {
        // Backdrop blurs can widen the part, so it is cut to the bounds afterwards.
        const Rect r = BackdropBlur::widenedDirtyRect(*this, part).intersection(b);
        if (r.isNull() || r.isEmpty()) continue;
        const double x0 = std::floor((r.minX() - b.x()) * s), y0 = std::floor((r.minY() - b.y()) * s);
        const double x1 = std::ceil((r.maxX() - b.x()) * s - 1e-9),
                     y1 = std::ceil((r.maxY() - b.y()) * s - 1e-9);
        pixels.emplace_back(x0, y0, x1 - x0, y1 - y0);
        px = px.unionWith(pixels.back());
    }
    if (pixels.empty()) return Rect::null();
    const double x0 = px.minX(), y0 = px.minY(), x1 = px.maxX(), y1 = px.maxY();
    cairo_t* cr = cairo_create(m_frameBuffer);
    // The clip is the union of the boxes, so what lies between them keeps its old pixels. It is
    // set before the scale because the boxes are in pixels, and their whole-number edges leave no
    // half-covered pixels at the seams.
    for (const Rect& box : pixels)
        cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
    cairo_clip(cr);
    cairo_scale(cr, s, s);
    // An opaque plain background over every whole pixel of the window sets each pixel the
    // clear would: clearing first would only write the repainted area twice.
    const View::Presentation p = presentation();
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9; };
    // Each condition rules out a way for old pixels to show through. A width of 100.25 points at
    // scale 2 is 200.5 pixels, for instance: the background only half covers the last column, so
    // the clear is needed.
    const bool backgroundCoversAll = p.backgroundColor && p.backgroundColor->alpha >= 1 &&
                                     !p.backgroundColor->isPattern() && p.cornerRadius <= 0 && p.alpha >= 1 &&
                                     !maskPath && !maskView && whole(b.width() * s) &&
                                     whole(b.height() * s) && !AnimationEngine::shared().transitionFor(this);
    if (!backgroundCoversAll) {
        cairo_set_source_rgba(cr, clearColor.red, clearColor.green, clearColor.blue, clearColor.alpha);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    cairo_translate(cr, -b.x(), -b.y());
    ViewRenderer::renderRoot(cr, *this, s, false, true);
    cairo_destroy(cr);
    cairo_surface_flush(m_frameBuffer);
    // The result is one bounding box, turned back into points: pixels 20 to 31 at scale 2 become x
    // 10, width 5.5. It may span areas between the parts that were not repainted.
    return Rect(b.x() + x0 / s, b.y() + y0 / s, (x1 - x0) / s, (y1 - y0) / s);
}

graphics::ImagePtr Window::frameBufferImage() const {
    // Shows the state after the last renderDirty; marks still waiting are not in it.
    if (!m_frameBuffer) return nullptr;
    return copySurface(m_frameBuffer, m_fbScale);
}

} // namespace platform::ui
