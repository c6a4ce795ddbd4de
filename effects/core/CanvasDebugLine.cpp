#include "effects/core/CanvasDebugLine.h"

#include "platform/foundation/Log.h"

#include <cstdio>

namespace tintora {

namespace {
std::string canvasRectText(const platform::ui::Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}
} // namespace

void logCanvasContainerLine(const std::string& prefix, const platform::ui::View& container) {
    // The view is its own layer here: the layer's bounds and frame are the view's.
    const auto b = canvasRectText(container.bounds()), f = canvasRectText(container.frame());
    platform::foundation::log::debug(prefix + " " + b + " " + f + " " + b + " " + f);
}

} // namespace tintora
