/*
 * Renders a view into an image through a drawing context at the main screen's scale, and hands out
 * one shared holder; the result is null when no context can be made.
 */
#include "app/ScreenShot.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Screen.h"

namespace tintora {

ScreenShot& ScreenShot::sharedInstance() {
    static ScreenShot instance;
    return instance;
}

platform::graphics::ImagePtr ScreenShot::renderImageFromView(platform::ui::View& view,
                                                             const platform::graphics::Rect& rect) {
    // A zero or negative side returns null before a context of that size is requested.
    if (rect.width() <= 0 || rect.height() <= 0) return nullptr;
    auto ctx = platform::graphics::DrawingContext::createImageContext(rect.size, true,
                                                                      platform::ui::Screen::main().scale());
    if (!ctx) return nullptr;
    view.renderInContext(*ctx);
    return ctx->makeImage();
}

} // namespace tintora
