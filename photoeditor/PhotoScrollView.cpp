/*
 * Keeps the photo covering the scroll view's bounds. Both zoom entry points change the zoom first
 * and then run doSomething, which recomputes the minimum zoom and pulls the offset back inside the
 * content; when animated, that step waits for the completion.
 */
#include "photoeditor/PhotoScrollView.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>

namespace tintora {

namespace ui = platform::ui;

// The larger ratio covers both axes: bounds 300 x 400 over content 300 x 200 give max(1, 2) = 2. A
// missing or empty content view gives 1, which also avoids a division by zero.
double PhotoScrollView::zoomScaleToBound() const {
    if (!photoContentView) return 1;
    const auto content = photoContentView->bounds().size;
    if (content.width <= 0 || content.height <= 0) return 1;
    return std::max(bounds().width() / content.width, bounds().height() / content.height);
}

void PhotoScrollView::setZoomScaleAnimated(double scale, bool animated) {
    if (!animated) {
        setZoomScale(scale, false);
        doSomething();
        return;
    }
    auto self = std::static_pointer_cast<PhotoScrollView>(shared_from_this());
    // The inner call is not animated because this block animates it; the captured pointer keeps
    // the view alive until completion.
    View::animateWithDuration(
        0.4, [self, scale] { self->setZoomScale(scale, false); }, [self](bool) { self->doSomething(); });
}

void PhotoScrollView::zoomToRectAnimated(const ui::Rect& rect, bool animated) {
    if (!animated) {
        zoomToRect(rect, false);
        doSomething();
        return;
    }
    auto self = std::static_pointer_cast<PhotoScrollView>(shared_from_this());
    View::animateWithDuration(
        0.4, [self, rect] { self->zoomToRect(rect, false); }, [self](bool) { self->doSomething(); });
}

void PhotoScrollView::doSomething() {
    minimumZoomScale = zoomScaleToBound();
    checkScrollViewContentOffset();
    char line[64];
    std::snprintf(line, sizeof line, "Minimum ZOOM SCALE: %f", minimumZoomScale);
    platform::foundation::log::debug(line);
}

void PhotoScrollView::checkScrollViewContentOffset() {
    minimumZoomScale = zoomScaleToBound();
    ui::Point offset = contentOffset();
    offset.x = std::max(offset.x, 0.0);
    offset.y = std::max(offset.y, 0.0);
    const ui::Size content = contentSize();
    // Content 300 high in bounds 200 high allows an offset of at most 100: at 150 only 150 points
    // remain, so it returns to 300 - 200.
    if (content.height - offset.y <= bounds().height()) offset.y = content.height - bounds().height();
    if (content.width - offset.x <= bounds().width()) offset.x = content.width - bounds().width();
    setContentOffset(offset, false);
}

void PhotoScrollView::setContentOffsetX(double x) {
    setContentOffset({x, contentOffset().y}, false);
}

void PhotoScrollView::setContentOffsetY(double y) {
    setContentOffset({contentOffset().x, y}, false);
}

} // namespace tintora
