#pragma once
// The selective-colour editor's editing and touch state, as one record: the editor holds it
// (other code and tests read it by these names); the tools and the touch layer change it.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace tintora {

struct TNEditingState {
    // The screen's drawing mode: which mode button is selected.
    enum class DrawingMode { Color = 3, Gray = 4, Recolor = 5 };
    // The canvas's drawing mode, the value its blend pass reads (TNCanvasViewGL::setDrawingMode).
    enum class CanvasMode : std::int32_t { Gray = 0, Color = 1, Recolor = 2 };

    // ---- editing state
    DrawingMode drawingMode = DrawingMode::Color;
    CanvasMode drawingModeGL = CanvasMode::Color;
    bool isPanning = false;
    double brush = 55;
    double alpha = 0.9;
    platform::graphics::Color reColorColor{0.882812, 0, 1, 1};
    std::uint64_t recolorAlgoGL = 0;
    double flCanvasViewScaleToFit = 1;
    double flMinZoomScale = 1;
    bool isBrushSizeUpdated = true;
    bool isActiveViewController = false;
    bool isUIAdjustmentDone = false;

    // ---- touch state
    bool shouldIgnoreConcurrentTouchEvents = false;
    bool isTouchEnded = true;
    platform::graphics::Point lastTouch;
    platform::graphics::Point lastPoint;
    double ImageViewScale = 1;
    double brushSize = 0;
    double dateTouchStart = 0;
    double dateTouchEnd = 0;
    std::int64_t touchMoveCounter = 0;
};

} // namespace tintora
