/*
 * Hides the subviews once both a background image and inversion are set, in whichever order the
 * two arrive, and does the same to views added afterwards.
 */
#include "text/StyleTextView.h"

namespace tintora {

void StyleTextView::didCreate() {
    View::didCreate();
    setBackgroundColor(platform::graphics::Color::clear());
    accessibilityIdentifier = "StyleTextView";
}

void StyleTextView::setIsInvertEnabled(bool on) {
    m_invert = on;
    if (m_hasBackgroundImage) setSubViewsHiddenProperty();
}

void StyleTextView::setHasBackgroundImage(bool on) {
    m_hasBackgroundImage = on;
    if (m_hasBackgroundImage) setSubViewsHiddenProperty();
}

void StyleTextView::setImageBackground(const platform::graphics::ImagePtr& image) {
    imageBackground = image;
    if (image) setHasBackgroundImage(true);
}

// Applies the inversion flag without looking at the background flag, so callers test that one
// first.
void StyleTextView::setSubViewsHiddenProperty() {
    for (const auto& v : subviews())
        v->setHidden(m_invert);
}

void StyleTextView::addSubview(const platform::ui::ViewPtr& view) {
    View::addSubview(view);
    if (m_hasBackgroundImage && m_invert) view->setHidden(true);
}

} // namespace tintora
