/*
 * Pure layout arithmetic for the collage screens: each function works from its arguments and fixed
 * constants alone, with no shared state and no required order of calls.
 */
#include "collage/CollageEditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace tintora::collagegeometry {

platform::graphics::Size outputSizeForContainer(double w, double h) {
    // Written as negated comparisons so that NaN, as well as zero and negative sides, gives the
    // square size.
    if (!(w > 0) || !(h > 0)) return {kCollageOutputSide, kCollageOutputSide};
    double outW = kCollageOutputSide;
    double outH = kCollageOutputSide;
    if (w > h)
        outH = h * kCollageOutputSide / w;
    else if (w < h)
        outW = w * kCollageOutputSide / h;
    return {std::trunc(outW), std::trunc(outH)};
}

double stripItemSide(double screenWidth, bool isPad) {
    return isPad ? std::floor(screenWidth * 250.0 / 768.0) : std::floor(screenWidth * 134.0 / 320.0);
}

ReplaceGeometry replaceGeometry(double screenWidth, bool hasNotch) {
    ReplaceGeometry g;
    g.pickerTopHeight = screenWidth * 200.0 / 320.0 + 84.0 + (hasNotch ? 44.0 : 0.0);
    g.shrunkSide = screenWidth * 160.0 / 320.0;
    // Centres the square in the picker's top height less 84. For a width of 320 without a notch:
    // height 284, side 160, centre 80 + (284 - 84 - 160) / 2 = 100.
    g.shrunkCentreY =
        g.shrunkSide / 2.0 + (g.pickerTopHeight - 84.0 - g.shrunkSide) / 2.0 + (hasNotch ? 20.0 : 0.0);
    return g;
}

EditorLoadGeometry editorLoadGeometry(double viewWidth, double topBarHeight,
                                      const platform::graphics::Rect& menuFrame, bool hasNotch) {
    EditorLoadGeometry g;
    g.topBarHeight = topBarHeight + (hasNotch ? 44.0 : 0.0);
    g.menuFrame = menuFrame;
    if (hasNotch) {
        // Origin and height change by the same amount, so the menu's bottom edge stays put. This
        // must precede the canvas centre, which is measured from the moved top edge.
        g.menuFrame.origin.y -= 34.0;
        g.menuFrame.size.height += 34.0;
    }
    const double freeTop = 44.0;
    const double freeHeight = g.menuFrame.origin.y - freeTop;
    g.canvasCentre = {viewWidth / 2.0, freeTop + freeHeight / 2.0};
    return g;
}

bool editorShowsBanner(bool isPad, double screenHeight) {
    return !isPad && screenHeight != 568.0;
}

platform::graphics::Point offsetWithinPhoto(platform::graphics::Point offset,
                                            const platform::graphics::Rect& photo,
                                            platform::graphics::Size shown) {
    auto within = [](double v, double low, double high) {
        // The inner max handles a photo smaller than the view: `high` then falls below `low`, and
        // the offset is pinned to `low`. With photo x 0, width 500 and 200 shown, an offset of 350
        // becomes 300.
        return std::max(low, std::min(v, std::max(low, high)));
    };
    return {within(offset.x, photo.x(), photo.maxX() - shown.width),
            within(offset.y, photo.y(), photo.maxY() - shown.height)};
}

} // namespace tintora::collagegeometry
