#pragma once
// The saved image of a collage drawn straight from the photos rather than by drawing the
// canvas views: the background filled once, then each cell's photo resampled in a single
// pass into its clip (a rectangle, optionally with rounded corners, optionally cut by an
// outline) over the background.
//
// The pass reproduces what the canvas views show when they are drawn at the output's pixel
// density. A cell's image view first draws its photo into a bitmap of its own (the photo's
// pixels filtered by a tent, or by a box as wide as the shrink once that passes 4/3), and
// that bitmap is then placed at its sub-pixel position (a tent again). Both filters are
// folded into one set of taps per output column and row, so the photo is read once.

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <vector>

namespace tintora {

class CollageCompositor {
public:
    struct Cell {
        // Drawn upright (its orientation applied), stretched over `photoRect`.
        platform::graphics::ImagePtr photo;
        // Where the whole photo lies and the part of the output that shows it, in output
        // pixels.
        platform::graphics::Rect photoRect;
        platform::graphics::Rect clip;
        // Corner radius of the clip, output pixels.
        double cornerRadius = 0;
        // An outline (output pixels) that further limits the clip, as a shape cell's is.
        std::optional<platform::graphics::BezierPath> clipPath;
        // The size of the image view's own bitmap grid the photo is filtered into (its
        // bounds at the output density); zero or less: the photo rectangle's size.
        platform::graphics::Size gridSize;
    };

    // A width × height image (scale 1): `background` everywhere, the cells over it in order.
    // nullptr for an empty size.
    static platform::graphics::ImagePtr render(int width, int height,
                                               const platform::graphics::Color& background,
                                               const std::vector<Cell>& cells);
};

} // namespace tintora
