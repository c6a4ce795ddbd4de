#pragma once
// The loupe of the selective-colour editor: a holder view over the screen showing the
// canvas's magnifying glass around the finger, with a ring the size of the brush. It parks
// at the top anchor (below the top bar) and moves to the bottom anchor (above the bottom
// bar) while the finger is near it, fading in on the first move and out at the stroke's end.
// Main thread only.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace tintora {

class TNCanvasViewGL;

class TNLoupe {
public:
    // The loupe side for a brush: max(brush + 10 + 30, 100) on a phone, max(brush + 10 + 40, 130) on a pad.
    static double sideForBrush(double brush, bool pad);

    // Builds the hidden holder in `root` around the canvas's glass (filled with `fill` outside
    // the photo) and keeps the two anchors (top-left corners of the parking places).
    void install(platform::ui::View* root, TNCanvasViewGL& canvas, const platform::graphics::Color& fill,
                 double brush, bool pad, platform::graphics::Point topAnchor,
                 platform::graphics::Point bottomAnchor);
    // A stroke began at `p`: the loupe sized for the brush, parked away from the finger.
    void showAt(platform::graphics::Point p, TNCanvasViewGL& canvas, double brush, bool pad);
    // The finger moved: fades in when hidden and changes its parking place when needed.
    void follow(platform::graphics::Point p);
    // The stroke ended: fades out.
    void hide();
    // Where the holder's centre goes for a finger at `p` while it is at `current`
    // ({0, 0}: not placed yet).
    platform::graphics::Point centerFor(platform::graphics::Point p, platform::graphics::Point current) const;
    void updateLabelFrame(TNCanvasViewGL& canvas);

    platform::ui::ViewPtr holder; // the shadowed holder of the glass
    platform::ui::ViewPtr label;  // the brush ring inside the glass
    platform::graphics::Point topAnchor;
    platform::graphics::Point bottomAnchor;
};

} // namespace tintora
