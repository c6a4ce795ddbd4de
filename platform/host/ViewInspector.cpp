/*
 * Answers which views of a window can be seen and what they say. The searches and the text list
 * share one walk, visitVisible, which drops hidden branches early, and visibleRect then settles
 * whether a remaining view is really in sight. The JSON dump recurses on its own, so hidden views
 * appear in it too. Functions that take a window lay it out first, since the rectangles they
 * compare depend on current frames.
 */
#include "platform/host/ViewInspector.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace platform::host {

using graphics::Rect;

Rect ViewInspector::visibleRect(const ui::View& view) {
    ui::Window* window = view.window();
    if (!window) return Rect::null();
    for (const ui::View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= kMinVisibleAlpha) return Rect::null();
    // A view 100 high whose top is at y = 450 in a window 480 high keeps a strip 30 high after the
    // next step.
    Rect r = view.convertRectTo(view.bounds(), nullptr);
    r = r.intersection(window->bounds());
    // Starts at the superview because a view's own clipping cuts its children, not itself.
    for (const ui::View* v = view.superview(); v && !r.isNull(); v = v->superview())
        if (v->clipsToBounds()) r = r.intersection(v->convertRectTo(v->bounds(), nullptr));
    // An intersection without area becomes null here, so isVisible needs to test only isNull.
    if (r.isNull() || r.width() <= 0 || r.height() <= 0) return Rect::null();
    return r;
}

bool ViewInspector::matches(const ui::View& view, const std::string& text) {
    if (text.empty()) return false;
    return view.displayedText() == text || view.accessibilityLabel == text ||
           view.accessibilityIdentifier == text;
}

namespace {

// Visits the tree in paint order (back to front), skipping subtrees that cannot be seen.
void visitVisible(const ui::ViewPtr& view, const std::function<void(const ui::ViewPtr&)>& fn) {
    if (view->isHidden() || view->alpha() <= ViewInspector::kMinVisibleAlpha) return;
    fn(view);
    auto children = view->subviews(); // a copy: callbacks must not see the tree change under them
    for (const auto& child : children)
        visitVisible(child, fn);
}

} // namespace

ui::ViewPtr ViewInspector::findVisible(ui::Window& window, const std::string& text) {
    window.layoutIfNeededRecursive();
    ui::ViewPtr found;
    // Each match overwrites the one before; as the walk runs back to front, the last one kept is
    // the front-most, and a matching child wins over its matching parent.
    visitVisible(window.shared_from_this(), [&](const ui::ViewPtr& v) {
        if (matches(*v, text) && isVisible(*v)) found = v;
    });
    return found;
}

ui::ViewPtr ViewInspector::findShown(ui::Window& window, const std::string& text) {
    window.layoutIfNeededRecursive();
    ui::ViewPtr found;
    // Without the isVisible test, a row scrolled outside its clipping list is still found.
    visitVisible(window.shared_from_this(), [&](const ui::ViewPtr& v) {
        if (matches(*v, text)) found = v;
    });
    return found;
}

std::vector<std::string> ViewInspector::visibleTexts(ui::Window& window) {
    window.layoutIfNeededRecursive();
    std::vector<std::string> out;
    visitVisible(window.shared_from_this(), [&](const ui::ViewPtr& v) {
        if (!isVisible(*v)) return;
        // A view whose label equals its shown text is listed twice; duplicates are not removed.
        for (const std::string* s : {&v->accessibilityIdentifier, &v->accessibilityLabel}) {
            if (!s->empty()) out.push_back(*s);
        }
        if (auto t = v->displayedText(); !t.empty()) out.push_back(t);
    });
    return out;
}

namespace {

nlohmann::ordered_json dumpView(const ui::View& view) {
    nlohmann::ordered_json j;
    j["class"] = view.className();
    Rect f = view.convertRectTo(view.bounds(), nullptr);
    j["frame"] = {{"x", f.x()}, {"y", f.y()}, {"width", f.width()}, {"height", f.height()}};
    j["text"] = view.displayedText();
    j["accessibilityIdentifier"] = view.accessibilityIdentifier;
    j["accessibilityLabel"] = view.accessibilityLabel;
    j["hidden"] = view.isHidden();
    j["alpha"] = view.alpha();
    j["visible"] = ViewInspector::isVisible(view);
    auto children = nlohmann::ordered_json::array();
    for (const auto& child : view.subviews())
        children.push_back(dumpView(*child));
    j["children"] = std::move(children);
    return j;
}

} // namespace

std::string ViewInspector::dumpTree(ui::Window& window) {
    window.layoutIfNeededRecursive();
    // The replace handler substitutes invalid UTF-8 in view texts, where the default handler would
    // throw and lose the whole dump.
    return dumpView(window).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace platform::host
