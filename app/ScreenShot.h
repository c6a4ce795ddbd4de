#pragma once
// A holder for an image laid behind the home screen (the first scene shows it) and the
// rectangle of the project thumbnail it came from. Nothing sets them today, so the image
// is empty and the rectangle zero.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace tintora {

class ScreenShot {
public:
    static ScreenShot& sharedInstance();

    // The view rendered into an opaque image of `rect`'s size at the screen's scale (the
    // rectangle's origin is not used).
    platform::graphics::ImagePtr renderImageFromView(platform::ui::View& view,
                                                     const platform::graphics::Rect& rect);

    platform::graphics::ImagePtr imgBackGround;
    platform::graphics::Rect allProjectsThumbRect;
};

} // namespace tintora
