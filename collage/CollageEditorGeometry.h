#pragma once
// The sizes and positions the collage screens compute from the screen and the canvas:
// the saved image's pixel size, the start screen's strip items, where the replace picker
// and the shrunk canvas sit, where the editor puts its canvas and banner. Kept apart from
// the screens so that each rule can be checked on its own for every device shape.

#include "platform/graphics/Geometry.h"

namespace tintora::collagegeometry {

// The saved collage's longer side.
inline constexpr double kCollageOutputSide = 2048;

// The pixel size of the saved collage for a canvas container of `w` x `h` points: the
// longer side becomes 2048, the other keeps the ratio, truncated to whole pixels.
platform::graphics::Size outputSizeForContainer(double w, double h);

// The side of a start-screen strip item for a screen `screenWidth` points wide.
double stripItemSide(double screenWidth, bool isPad);

// Replace mode: the height the picker leaves free at its top, and the centre of the
// shrunk canvas container (side `shrunkSide`).
struct ReplaceGeometry {
    double pickerTopHeight = 0;
    double shrunkSide = 0;
    double shrunkCentreY = 0;
};
ReplaceGeometry replaceGeometry(double screenWidth, bool hasNotch);

// The editor's layout after loading: top bar height, menu container frame and the canvas
// container's centre.
struct EditorLoadGeometry {
    double topBarHeight = 0;
    platform::graphics::Rect menuFrame;
    platform::graphics::Point canvasCentre;
};
EditorLoadGeometry editorLoadGeometry(double viewWidth, double topBarHeight,
                                      const platform::graphics::Rect& menuFrame, bool hasNotch);

// Whether the editor shows a banner on a screen of this size.
bool editorShowsBanner(bool isPad, double screenHeight);

// A cell's scroll offset moved only as far as it must for the photo (its frame `photo` in
// the scroll view's content, covering a view of `shown` size) to fill the whole cell: a pan
// the photo still allows stays, one past its new edges stops at them.
platform::graphics::Point offsetWithinPhoto(platform::graphics::Point offset,
                                            const platform::graphics::Rect& photo,
                                            platform::graphics::Size shown);

} // namespace tintora::collagegeometry
