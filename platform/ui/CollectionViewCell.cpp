/*
 * Keeps a cell's layers in order, with the plain background lowest, the selected background above
 * it and the content on top, all stretched to the bounds. The state setters, the background
 * setters and reuse all end in updateBackgrounds, which alone decides whether the selected
 * background is hidden. The content view exists only once didCreate has run.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {

void CollectionViewCell::didCreate() {
    m_contentView = View::create(bounds());
    m_contentView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(const ViewPtr& v) {
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = v;
    if (v) {
        v->setFrame(bounds());
        // Index 0 puts it beneath a selected background that was set earlier, so the two setters
        // may be called in either order.
        insertSubview(v, 0);
    }
    updateBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(const ViewPtr& v) {
    if (m_selectedBackgroundView) m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = v;
    if (v) {
        v->setFrame(bounds());
        if (m_backgroundView)
            insertSubviewAbove(v, m_backgroundView);
        else
            insertSubview(v, 0);
    }
    updateBackgrounds();
}

void CollectionViewCell::setSelected(bool s) {
    if (m_selected == s) return;
    m_selected = s;
    updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool h) {
    if (m_highlighted == h) return;
    m_highlighted = h;
    updateBackgrounds();
}

void CollectionViewCell::updateBackgrounds() {
    if (m_selectedBackgroundView) m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void CollectionViewCell::prepareForReuse() {
    // The fields are written directly, so overrides of setSelected and setHighlighted do not run
    // on reuse.
    m_selected = false;
    m_highlighted = false;
    updateBackgrounds();
}

void CollectionViewCell::layoutSubviews() {
    if (m_contentView) m_contentView->setFrame(bounds());
    if (m_backgroundView) m_backgroundView->setFrame(bounds());
    if (m_selectedBackgroundView) m_selectedBackgroundView->setFrame(bounds());
}

// Walks the content view's descendants depth first; a view that reports text contributes it and
// its own subviews are skipped.
std::string CollectionViewCell::displayedText() const {
    std::string out;
    std::vector<const View*> stack{m_contentView.get()};
    while (!stack.empty()) {
        const View* v = stack.back();
        stack.pop_back();
        if (!v) continue;
        if (v != m_contentView.get()) {
            std::string t = v->displayedText();
            if (!t.empty()) {
                if (!out.empty()) out += " ";
                out += t;
                continue;
            }
        }
        const auto& subs = v->subviews();
        // Pushed in reverse so that the first subview is popped first and texts keep subview
        // order.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            stack.push_back(it->get());
    }
    return out;
}

} // namespace platform::ui
