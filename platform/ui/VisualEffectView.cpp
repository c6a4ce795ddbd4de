/*
 * Keeps a translucent background colour in step with the blur style, hosts a content subview that
 * fills the bounds, and counts living instances across the program.
 */
#include "platform/ui/VisualEffectView.h"

#include <atomic>

namespace platform::ui {

namespace {
// Relaxed ordering is enough on this counter, since no other data is published through it.
std::atomic<int> g_liveVisualEffectViews{0};
} // namespace

VisualEffectView::VisualEffectView(BlurEffectStyle style, const Rect& frame) : View(frame), m_style(style) {
    g_liveVisualEffectViews.fetch_add(1, std::memory_order_relaxed);
    setBackgroundColor(tintForStyle(style));
}

VisualEffectView::~VisualEffectView() {
    g_liveVisualEffectViews.fetch_sub(1, std::memory_order_relaxed);
}

int VisualEffectView::liveCount() {
    return g_liveVisualEffectViews.load(std::memory_order_relaxed);
}

// The content view exists only from here on, not after the constructor, so contentView() is null
// until then.
void VisualEffectView::didCreate() {
    m_content = View::create(bounds());
    m_content->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addSubview(m_content);
}

// Replaces whatever background colour was set before, including one set by a caller.
void VisualEffectView::setEffectStyle(BlurEffectStyle s) {
    m_style = s;
    setBackgroundColor(tintForStyle(s));
}

Color VisualEffectView::tintForStyle(BlurEffectStyle s) {
    switch (s) {
    case BlurEffectStyle::ExtraLight:
        return Color::white(0.97, 0.82);
    case BlurEffectStyle::Light:
    case BlurEffectStyle::SystemMaterialLight:
        return Color::white(0.97, 0.7);
    case BlurEffectStyle::Dark:
    case BlurEffectStyle::SystemMaterialDark:
        return Color::white(0.11, 0.73);
    case BlurEffectStyle::SystemThinMaterial:
        return Color::white(0.95, 0.55);
    case BlurEffectStyle::SystemUltraThinMaterial:
        return Color::white(0.95, 0.4);
    // Regular, Prominent and SystemMaterial land here, as would a newly added style without its
    // own case.
    default:
        return Color::white(0.95, 0.75);
    }
}

void VisualEffectView::layoutSubviews() {
    // The null check covers a layout that runs before didCreate.
    if (m_content) m_content->setFrame(bounds());
}

} // namespace platform::ui
