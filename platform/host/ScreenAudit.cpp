#include "platform/host/ScreenAudit.h"

#include "platform/host/ViewInspector.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InteractionProbe.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/VisualEffectView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace platform::host {

using graphics::Point;
using graphics::Rect;
using ui::View;
using ui::ViewPtr;

std::string AuditFinding::line() const {
    return screen + " · " + path + " · " + rule + " · " + value;
}

namespace {

// The probe's finger has an id no script finger uses.
constexpr int kProbeTouchId = 41;
constexpr double kProbeHold = 0.05;
// Long enough for a single tap waiting on a double tap's failure to decide.
constexpr double kProbeSettle = 0.4;
// A pixel counts as changed when a channel moves by more than this.
constexpr int kPixelDelta = 24;
// A step of the difference between neighbouring pixels that makes a readable edge.
constexpr double kSharpStep = 0.03;
constexpr double kSharpShare = 0.35;

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

std::string shortText(const std::string& t) {
    std::string s;
    for (char c : t)
        s += c == '\n' ? ' ' : c;
    if (s.size() > 28) {
        std::size_t cut = 25;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s = s.substr(0, cut) + "...";
    }
    return s;
}

std::string nameOf(const View& v) {
    std::string n = !v.accessibilityIdentifier.empty() ? v.accessibilityIdentifier : v.className();
    if (dynamic_cast<const ui::Label*>(&v) && !v.displayedText().empty())
        n += " \"" + shortText(v.displayedText()) + "\"";
    return n;
}

// The screen's root, then every ancestor that carries an identifier, then the view.
std::string pathOf(const View& v, const View* root) {
    std::vector<std::string> parts;
    parts.push_back(nameOf(v));
    for (const View* a = v.superview(); a && a != root; a = a->superview())
        if (!a->accessibilityIdentifier.empty()) parts.push_back(a->accessibilityIdentifier);
    if (root && root != &v) parts.push_back(nameOf(*root));
    std::string p;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        p += (p.empty() ? "" : "/") + *it;
    return p;
}

bool hasTapRecognizer(const View& v) {
    for (const auto& g : v.gestureRecognizers())
        if (dynamic_cast<ui::TapGestureRecognizer*>(g.get()) && g->isEnabled()) return true;
    return false;
}

struct Element {
    ViewPtr view;
    Rect visible;
    bool front = false;
    bool control = false;
    bool text = false;
    bool icon = false;
    bool backdrop = false; // a control the size of the screen behind the others (tap outside)
    bool scrolledOff = false;
    Rect ink = Rect::null(); // a label's drawn text, in window points
    bool inactive = false;   // inside a disabled control: dimmed on purpose, no contrast owed // partly
                             // scrolled out of a scroll view: only part of it is meant to show
};

bool isControl(const View& v, const Rect& visible, const Rect& window) {
    if (!v.userInteractionEnabled) return false;
    if (auto* c = dynamic_cast<const ui::Control*>(&v)) return c->isEnabled();
    if (dynamic_cast<const ui::CollectionViewCell*>(&v) || dynamic_cast<const ui::TableViewCell*>(&v))
        return true;
    if (auto* t = dynamic_cast<const ui::TextView*>(&v)) return t->editable;
    // A view answering taps of its own (a swatch, a tile); a canvas the size of the screen
    // is not a control.
    return hasTapRecognizer(v) && visible.width() * visible.height() < 0.5 * window.width() * window.height();
}

double linear(std::uint8_t c) {
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a premultiplied BGRA pixel over black (the window is opaque).
double luminance(const std::uint8_t* p) {
    return 0.0722 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.2126 * linear(p[2]);
}

double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct PixelChange {
    int changed = 0;
    double contrast = 1; // the 90th percentile of the changed pixels' contrast
    int strong = 0;      // changed pixels at least `strongContrast` apart
    int sharp = 0;       // pixels on a sharp edge of the change (a blurred ghost has none)
};

// Gamma-encoded luma, 0..1: steps in it are steps the eye sees.
double luma(const std::uint8_t* p) {
    return (0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]) / 255.0;
}

// Compares `part` (rendered at `origin`, device pixels) with the same pixels of `full`.
PixelChange compare(const graphics::Image& full, const graphics::Image& part, int ox, int oy,
                    double strongContrast, const std::function<bool(int, int)>& skipEdge = {}) {
    PixelChange c;
    std::vector<double> ratios;
    const int fw = full.pixelWidth(), fh = full.pixelHeight();
    for (int y = 0; y < part.pixelHeight(); ++y) {
        int fy = oy + y;
        if (fy < 0 || fy >= fh) continue;
        for (int x = 0; x < part.pixelWidth(); ++x) {
            int fx = ox + x;
            if (fx < 0 || fx >= fw) continue;
            const std::uint8_t* a = full.data() + (std::size_t(fy) * fw + fx) * 4;
            const std::uint8_t* b = part.data() + (std::size_t(y) * part.pixelWidth() + x) * 4;
            if (std::abs(a[0] - b[0]) <= kPixelDelta && std::abs(a[1] - b[1]) <= kPixelDelta &&
                std::abs(a[2] - b[2]) <= kPixelDelta)
                continue;
            double r = contrast(luminance(a), luminance(b));
            ratios.push_back(r);
            if (r >= strongContrast) ++c.strong;
        }
    }
    // Edges of the change: where the difference itself steps between neighbours.
    const int pw = part.pixelWidth(), ph = part.pixelHeight();
    auto diff = [&](int x, int y) {
        int fx = std::clamp(ox + x, 0, fw - 1), fy = std::clamp(oy + y, 0, fh - 1);
        return luma(full.data() + (std::size_t(fy) * fw + fx) * 4) -
               luma(part.data() + (std::size_t(y) * pw + x) * 4);
    };
    // An edge is sharp when the difference steps by a good part of its own largest value
    // from one pixel to the next: faint but crisp ghost text does, a blurred shape does not.
    double largest = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            largest = std::max(largest, std::abs(diff(x, y)));
    const double step = std::max(kSharpStep, kSharpShare * largest);
    for (int y = 0; y + 1 < ph; ++y)
        for (int x = 0; x + 1 < pw; ++x) {
            if (skipEdge && skipEdge(ox + x, oy + y)) continue;
            double d = diff(x, y);
            if (std::abs(diff(x + 1, y) - d) + std::abs(diff(x, y + 1) - d) >= step) ++c.sharp;
        }
    c.changed = int(ratios.size());
    if (!ratios.empty()) {
        auto k = ratios.begin() + long(ratios.size() * 9 / 10);
        std::nth_element(ratios.begin(), k, ratios.end());
        c.contrast = *k;
    }
    return c;
}

// Something that changes when a screen changes under a tap: the views, their classes and
// whether they show.
std::size_t signature(const View& root) {
    std::size_t h = 0;
    std::function<void(const View&)> visit = [&](const View& v) {
        h = h * 31 + std::hash<std::string>()(v.className()) + (v.isHidden() ? 7 : 0);
        for (const auto& c : v.subviews())
            visit(*c);
    };
    visit(root);
    return h;
}

class Auditor {
public:
    Auditor(Host& host, ui::Window& window, std::string screen)
        : m_host(host), m_window(window), m_screen(std::move(screen)) {}

    std::vector<AuditFinding> run() {
        m_window.layoutIfNeededRecursive();
        collect();
        // What shows is judged before any probe tap moves the clock on: a screen that changes
        // by itself (a banner that leaves after two seconds) is judged as it was asked for.
        textFits();
        overlaps();
        m_full = m_window.renderImage();
        if (m_full) {
            contrastOfFront();
            showThrough();
        }
        reachableAndAnswers();
        return std::move(m_findings);
    }

    std::vector<ScreenAudit::Control> controls() {
        m_window.layoutIfNeededRecursive();
        collect();
        std::vector<ScreenAudit::Control> out;
        for (const auto& e : m_elements) {
            if (!e.front || !e.control || e.scrolledOff || containsControl(e)) continue;
            const Point p = probePoint(e);
            ViewPtr hit = m_window.hitTest(p, nullptr);
            if (!hit || (hit != e.view && !hit->isDescendantOf(e.view.get()))) continue;
            out.push_back({e.view, pathOf(*e.view, m_pathRoot), p});
        }
        return out;
    }

private:
    void add(const View& v, const std::string& rule, const std::string& value) {
        m_findings.push_back({m_screen, pathOf(v, m_pathRoot), rule, value});
    }

    bool large(const Rect& r) const {
        const Rect wb = m_window.bounds();
        return !r.isNull() && r.width() * r.height() >= 0.5 * wb.width() * wb.height();
    }

    // A view that hides what lies behind it: a colour, a blur or a picture the size of
    // half the screen or more.
    static bool covers(const View& v) {
        if (auto c = v.backgroundColor(); c && c->alpha >= 0.1) return true;
        if (dynamic_cast<const ui::VisualEffectView*>(&v)) return true;
        if (auto* iv = dynamic_cast<const ui::ImageView*>(&v); iv && iv->image()) return true;
        return false;
    }

    void collect() {
        // The front screen: the last view painted that covers half the window; all that is
        // painted after it (and inside it) is in front, all painted before is below.
        std::vector<ViewPtr> order;
        std::function<void(const ViewPtr&)> paint = [&](const ViewPtr& v) {
            if (v->isHidden() || v->alpha() <= ViewInspector::kMinVisibleAlpha) return;
            order.push_back(v);
            auto children = v->subviews();
            for (const auto& c : children)
                paint(c);
        };
        for (const auto& layer : m_window.subviews())
            paint(layer);
        m_order = order;
        std::size_t frontIndex = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (covers(*order[i]) && large(ViewInspector::visibleRect(*order[i]))) frontIndex = i;
        if (order.empty()) return;
        m_frontRoot = order[frontIndex].get();
        // Name the front screen by its window layer (a controller's root view).
        const View* layer = m_frontRoot;
        while (layer->superview() && layer->superview() != &m_window)
            layer = layer->superview();
        m_pathRoot = layer;
        m_frontArea = ViewInspector::visibleRect(*m_frontRoot);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > frontIndex) offScreen(*order[i]);
            consider(order[i], i >= frontIndex);
            auto c = order[i]->backgroundColor();
            auto* picture = dynamic_cast<const ui::ImageView*>(order[i].get());
            if (i > frontIndex && ((c && c->alpha >= 0.99) || (picture && picture->image())))
                if (Rect r = ViewInspector::visibleRect(*order[i]); !r.isNull()) m_opaqueFront.push_back(r);
        }
        // What an opaque view painted later hides entirely cannot be seen or touched:
        // no rule is about it.
        std::vector<std::size_t> paintIndex;
        for (auto& e : m_elements)
            paintIndex.push_back(std::size_t(std::find(order.begin(), order.end(), e.view) - order.begin()));
        std::vector<Element> seen;
        for (std::size_t k = 0; k < m_elements.size(); ++k) {
            Element& e = m_elements[k];
            bool hidden = false;
            const bool scrolls = insideScrollView(*e.view);
            for (std::size_t i = paintIndex[k] + 1; i < order.size() && !hidden; ++i) {
                const View* o = order[i].get();
                if (o->isDescendantOf(e.view.get())) continue;
                auto c = o->backgroundColor();
                const bool opaque = c && c->alpha >= 0.99;
                // Scrolled content passes under a bar or tray (opaque or blurred) laid over
                // it: only what lies beyond the bar's edge shows.
                if (scrolls && (opaque || dynamic_cast<const ui::VisualEffectView*>(o))) {
                    Rect r = ViewInspector::visibleRect(*o);
                    if (!r.isNull() && clipByCover(e, r)) {
                        hidden = e.visible.isNull();
                        continue;
                    }
                }
                if (!opaque) continue;
                Rect r = ViewInspector::visibleRect(*o);
                hidden = !r.isNull() && r.contains(e.visible);
                // A control of the front screen that an opaque view of it covers whole
                // cannot be touched: the finger meets the cover. A panel put away under a
                // bar with all its controls is not a control moved there.
                if (hidden && e.front && e.control && !e.backdrop && !e.scrolledOff &&
                    (!e.view->superview() || !putAway(*e.view->superview())))
                    add(*e.view, "Reachable",
                        fmt("wholly under an opaque view at (%.0f, %.0f, %.0f x %.0f): ", r.x(), r.y(),
                            r.width(), r.height()) +
                            pathOf(*o, m_pathRoot));
            }
            if (!hidden) seen.push_back(e);
        }
        m_elements = std::move(seen);
    }

    // Whether nothing of `v` can be seen: it lies outside the window, or an opaque view
    // painted after it (not one of its own) covers all of it that is inside.
    bool putAway(const View& v) const {
        const Rect shown = ViewInspector::visibleRect(v);
        if (shown.isNull()) return true;
        auto at =
            std::find_if(m_order.begin(), m_order.end(), [&](const ViewPtr& o) { return o.get() == &v; });
        if (at == m_order.end()) return false;
        for (auto it = at + 1; it != m_order.end(); ++it) {
            const View* o = it->get();
            if (o->isDescendantOf(&v)) continue;
            auto c = o->backgroundColor();
            if (!c || c->alpha < 0.99) continue;
            Rect r = ViewInspector::visibleRect(*o);
            if (!r.isNull() && r.contains(shown)) return true;
        }
        return false;
    }

    static bool insideScrollView(const View& v) {
        for (const View* a = v.superview(); a; a = a->superview())
            if (dynamic_cast<const ui::ScrollView*>(a)) return true;
        return false;
    }

    // Cuts from the element what a cover spanning it from side to side (or from top to
    // bottom) hides at one of its edges; whether the cover took anything.
    static bool clipByCover(Element& e, const Rect& cover) {
        const Rect v = e.visible;
        if (v.isNull() || !cover.intersects(v)) return false;
        double x0 = v.minX(), y0 = v.minY(), x1 = v.maxX(), y1 = v.maxY();
        if (cover.minX() <= x0 && cover.maxX() >= x1) {
            if (cover.minY() <= y0)
                y0 = std::max(y0, cover.maxY());
            else if (cover.maxY() >= y1)
                y1 = std::min(y1, cover.minY());
            else
                return false;
        } else if (cover.minY() <= y0 && cover.maxY() >= y1) {
            if (cover.minX() <= x0)
                x0 = std::max(x0, cover.maxX());
            else if (cover.maxX() >= x1)
                x1 = std::min(x1, cover.minX());
            else
                return false;
        } else {
            return false;
        }
        e.scrolledOff = true; // only part of it is meant to show now
        e.visible = x1 - x0 > 0 && y1 - y0 > 0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect::null();
        if (!e.ink.isNull()) e.ink = e.visible.isNull() ? Rect::null() : e.ink.intersection(e.visible);
        return true;
    }

    // An enabled control of the front screen whose own container shows but which lies wholly
    // outside the window: nothing but a scroll could bring it back, and no scroll view holds
    // it, so no finger can reach it.
    void offScreen(const View& v) {
        if (!ViewInspector::visibleRect(v).isNull() || !v.superview()) return;
        const Rect frame = v.convertRectTo(v.bounds(), nullptr);
        if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return;
        if (!isControl(v, frame, m_window.bounds())) return;
        if (large(frame)) return;                                    // a backdrop control
        if (!frame.intersection(m_window.bounds()).isNull()) return; // clipped by an ancestor, not moved off
        if (putAway(*v.superview())) return;                         // the whole panel is put away
        for (const View* a = v.superview(); a; a = a->superview())
            if (dynamic_cast<const ui::ScrollView*>(a)) return;
        add(v, "Reachable",
            fmt("wholly off screen at (%.0f, %.0f, %.0f x %.0f)", frame.x(), frame.y(), frame.width(),
                frame.height()));
    }

    // Where a label draws its text (vertically centred, placed by its alignment).
    static Rect inkRect(const ui::Label& l) {
        const Rect b = l.bounds();
        const graphics::Font font = l.effectiveFont();
        const std::string text = l.displayedText();
        ui::Size need = l.numberOfLines() == 1 ? ui::TextDrawing::measure(text, font)
                                               : ui::TextDrawing::measure(text, font, b.width());
        double w = std::min(need.width, b.width()), h = std::min(need.height, b.height());
        double x = 0;
        switch (l.textAlignment()) {
        case ui::TextAlignment::Center:
            x = (b.width() - w) / 2;
            break;
        case ui::TextAlignment::Right:
            x = b.width() - w;
            break;
        default:
            break;
        }
        return l.convertRectTo(Rect(b.x() + x, b.y() + (b.height() - h) / 2, w, h), nullptr);
    }

    void consider(const ViewPtr& v, bool front) {
        Rect r = ViewInspector::visibleRect(*v);
        if (!r.isNull()) {
            Element e{v, r, front};
            e.control = isControl(*v, r, m_window.bounds());
            e.text = dynamic_cast<ui::Label*>(v.get()) && !v->displayedText().empty();
            for (const View* a = v->superview(); a; a = a->superview())
                if (auto* c = dynamic_cast<const ui::Control*>(a); c && !c->isEnabled()) e.inactive = true;
            auto* iv = dynamic_cast<ui::ImageView*>(v.get());
            e.icon = iv && iv->image() && dynamic_cast<ui::Control*>(v->superview());
            if (e.text) e.ink = inkRect(static_cast<ui::Label&>(*v)).intersection(r);
            e.backdrop = e.control && large(r) && !dynamic_cast<ui::TextView*>(v.get());
            Rect frame = v->convertRectTo(v->bounds(), nullptr);
            if (r.width() * r.height() < 0.9 * frame.width() * frame.height())
                for (const View* a = v->superview(); a; a = a->superview())
                    if (dynamic_cast<const ui::ScrollView*>(a)) e.scrolledOff = true;
            if (e.control || e.text || e.icon) m_elements.push_back(e);
        }
    }

    Point probePoint(const Element& e) const {
        if (auto* s = dynamic_cast<ui::Slider*>(e.view.get())) {
            Rect b = s->bounds();
            Rect thumb = s->thumbRectForBounds(b, s->trackRectForBounds(b), s->value());
            Point c = s->convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
            if (e.visible.contains(c)) return c;
        }
        return {e.visible.midX(), e.visible.midY()};
    }

    void reachableAndAnswers() {
        bool probing = true;
        for (auto& e : m_elements) {
            if (!e.front || !e.control || e.backdrop || e.scrolledOff) continue;
            const View& v = *e.view;
            Point p = probePoint(e);
            ViewPtr hit = m_window.hitTest(p, nullptr);
            if (!hit || (hit.get() != &v && !hit->isDescendantOf(&v))) {
                add(v, "Reachable",
                    fmt("a tap at (%.0f, %.0f) lands on ", p.x, p.y) +
                        (hit ? pathOf(*hit, m_pathRoot) : "nothing"));
                continue;
            }
            if (!probing || !e.view->window() || containsControl(e)) continue;
            const std::size_t before = signature(m_window);
            ui::InteractionProbe::begin();
            m_window.injectTouch(kProbeTouchId, ui::TouchPhase::Began, p);
            m_host.tick(kProbeHold);
            m_window.injectTouch(kProbeTouchId, ui::TouchPhase::Ended, p);
            m_host.tick(kProbeSettle);
            auto record = ui::InteractionProbe::end();
            if (!answered(v, record)) {
                add(v, "Answers", fmt("a tap at (%.0f, %.0f) sends no action, begins no gesture", p.x, p.y));
            }
            if (signature(m_window) != before) {
                // The screen went on without waiting for the finger's effects: what follows
                // would be audited on another screen.
                add(v, "Audit", "the probe tap changed the screen; the controls after it were not tapped");
                probing = false;
            }
        }
    }

    // A cell or view holding controls of its own is a container: its controls answer.
    bool containsControl(const Element& e) const {
        for (const auto& o : m_elements)
            if (o.control && o.view != e.view && o.view->isDescendantOf(e.view.get())) return true;
        return false;
    }

    static bool answered(const View& v, const ui::InteractionProbe::Record& r) {
        auto within = [&](const View* x) { return x && (x == &v || x->isDescendantOf(&v)); };
        for (const View* c : r.controlsSent)
            if (within(c)) return true;
        for (const View* g : r.gestureViews)
            if (within(g)) return true;
        for (const View* c : r.selectedItems)
            if (within(c)) return true;
        for (const View* c : r.controlsTracked)
            if (within(c) && (dynamic_cast<const ui::Slider*>(c) || dynamic_cast<const ui::Switch*>(c) ||
                              dynamic_cast<const ui::TextField*>(c) || dynamic_cast<const ui::TextView*>(c)))
                return true;
        return false;
    }

    void textFits() {
        for (auto& e : m_elements) {
            if (!e.front || !e.text || e.scrolledOff) continue;
            auto* l = static_cast<ui::Label*>(e.view.get());
            const std::string text = l->displayedText();
            const graphics::Font font = l->effectiveFont();
            const Rect b = l->bounds();
            const int lines = l->numberOfLines();
            ui::Size natural = ui::TextDrawing::measure(text, font);
            ui::Size need = natural;
            bool fits = true;
            if (lines == 1) {
                fits = natural.width <= b.width() + ScreenAudit::kTextSlack &&
                       natural.height <= b.height() + ScreenAudit::kTextSlack + font.lineHeight() * 0.25;
            } else {
                need = ui::TextDrawing::measure(text, font, b.width());
                int used = int(std::lround(need.height / std::max(1.0, font.lineHeight())));
                fits = need.width <= b.width() + ScreenAudit::kTextSlack &&
                       need.height <= b.height() + ScreenAudit::kTextSlack + font.lineHeight() * 0.25 &&
                       (lines == 0 || used <= lines);
            }
            if (!fits) {
                add(*l, "Text fits",
                    fmt("needs %.0f x %.0f pt in %.0f x %.0f", need.width, need.height, b.width(),
                        b.height()));
                continue;
            }
            // What an ancestor's clipping leaves of the drawn text.
            Rect drawn = inkRect(*l);
            Rect inside = drawn.intersection(e.visible);
            double shownW = inside.isNull() ? 0 : inside.width(),
                   shownH = inside.isNull() ? 0 : inside.height();
            if (shownW + ScreenAudit::kClipSlack < drawn.width() ||
                shownH + ScreenAudit::kClipSlack < drawn.height())
                add(*l, "Text fits",
                    fmt("%.0f x %.0f pt of its %.0f x %.0f pt text are cut off", drawn.width() - shownW,
                        drawn.height() - shownH, drawn.width(), drawn.height()));
        }
    }

    void overlaps() {
        std::vector<const Element*> items;
        for (auto& e : m_elements)
            if (e.front && (e.control || e.text) && !e.backdrop) items.push_back(&e);
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                const View &a = *items[i]->view, &b = *items[j]->view;
                if (a.isDescendantOf(&b) || b.isDescendantOf(&a)) continue;
                if (labels(*items[j], *items[i]) || labels(*items[i], *items[j])) continue;
                auto area = [](const Element& e) { return e.text && !e.ink.isNull() ? e.ink : e.visible; };
                Rect r = area(*items[i]).intersection(area(*items[j]));
                if (r.isNull() || r.width() <= ScreenAudit::kOverlapSlack ||
                    r.height() <= ScreenAudit::kOverlapSlack)
                    continue;
                // b is painted after a: it lies over it.
                add(b, "No stray overlap",
                    "over " + pathOf(a, m_pathRoot) +
                        fmt(" by %.0f x %.0f pt at (%.0f, %.0f)", r.width(), r.height(), r.x(), r.y()));
            }
        }
    }

    // A text lying wholly on a control that takes the taps through it is that control's
    // label (a caption drawn over its button), not a stray.
    static bool labels(const Element& text, const Element& control) {
        if (!text.text || !control.control || text.view->userInteractionEnabled) return false;
        return control.visible.insetBy(-ScreenAudit::kOverlapSlack, -ScreenAudit::kOverlapSlack)
            .contains(text.visible);
    }

    // The view's pixels: the screen rendered without it, compared with the whole screen.
    PixelChange without(View& v, const Rect& area, double strongContrast,
                        const std::function<bool(int, int)>& skipEdge = {}) {
        const double s = m_window.screenScale();
        v.setHidden(true);
        auto part = m_window.renderImage(area);
        v.setHidden(false);
        if (!part) return {};
        Rect a = area.intersection(m_window.bounds());
        return compare(*m_full, *part, int(std::floor(a.x() * s)), int(std::floor(a.y() * s)), strongContrast,
                       skipEdge);
    }

    void contrastOfFront() {
        for (auto& e : m_elements) {
            if (!e.front || !(e.text || e.icon) || e.scrolledOff || e.inactive) continue;
            // A label that paints its own background (a badge) is read against that.
            if (auto* l = dynamic_cast<ui::Label*>(e.view.get())) {
                if (auto bg = l->backgroundColor(); bg && bg->alpha >= 0.9) {
                    auto lum = [](const graphics::Color& c) {
                        auto lin = [](double v) {
                            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                        };
                        return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
                    };
                    const double r = contrast(lum(l->textColor()), lum(*bg));
                    if (r < ScreenAudit::kMinContrast)
                        add(*l, "Contrast", fmt("%.2f against its own background", r));
                    continue;
                }
            }
            PixelChange c = without(*e.view, e.visible, ScreenAudit::kMinContrast);
            if (c.changed == 0)
                add(*e.view, "Contrast", "1.00: nothing of it can be seen");
            else if (c.contrast < ScreenAudit::kMinContrast)
                add(*e.view, "Contrast", fmt("%.2f against the pixels behind it", c.contrast));
        }
    }

    void showThrough() {
        // The edge of an opaque card of the front screen cuts whatever lies behind it
        // sharply: those pixels say nothing of what shows through.
        const double s = m_window.screenScale();
        std::vector<Rect> opaque;
        std::vector<Rect> cutting = m_opaqueFront;
        // So do the front screen's own texts and icons drawn over it.
        for (const auto& e : m_elements)
            if (e.front && (e.text || e.icon))
                cutting.push_back(e.text && !e.ink.isNull() ? e.ink : e.visible);
        for (const Rect& r : cutting)
            opaque.push_back(
                Rect(r.x() * s, r.y() * s, r.width() * s, r.height() * s).insetBy(-2 * s, -2 * s));
        auto onOpaqueFront = [&](int x, int y) {
            for (const Rect& r : opaque)
                if (r.contains(Point{double(x), double(y)})) return true;
            return false;
        };
        std::set<const View*> flagged;
        for (auto& e : m_elements) {
            if (e.front || !(e.text || e.control || e.icon)) continue;
            Rect r = e.visible.intersection(m_frontArea);
            if (r.isNull() || r.width() < 1 || r.height() < 1) continue;
            bool under = false;
            for (const View* f : flagged)
                if (e.view->isDescendantOf(f)) under = true;
            if (under) continue;
            PixelChange c = without(*e.view, r, ScreenAudit::kShowThroughContrast, onOpaqueFront);
            if (c.sharp >= ScreenAudit::kShowThroughPixels) {
                flagged.insert(e.view.get());
                m_findings.push_back(
                    {m_screen, "below/" + pathOf(*e.view, nullptr), "Nothing shows through",
                     fmt("%.0f px of sharp edges show, contrast %.2f", c.sharp, c.contrast)});
            }
        }
    }

    Host& m_host;
    ui::Window& m_window;
    std::string m_screen;
    const View* m_frontRoot = nullptr;
    const View* m_pathRoot = nullptr;
    Rect m_frontArea = Rect::null();
    std::vector<Element> m_elements;
    std::vector<ViewPtr> m_order;    // every view shown, in paint order
    std::vector<Rect> m_opaqueFront; // window points
    graphics::ImagePtr m_full;
    std::vector<AuditFinding> m_findings;
};

} // namespace

std::vector<AuditFinding> ScreenAudit::run(Host& host, const std::string& screen) {
    ui::Window* window = host.window();
    if (!window) return {};
    return Auditor(host, *window, screen).run();
}

std::vector<ScreenAudit::Control> ScreenAudit::frontControls(Host& host) {
    ui::Window* window = host.window();
    if (!window) return {};
    return Auditor(host, *window, {}).controls();
}

} // namespace platform::host
