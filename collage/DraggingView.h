#pragma once
// The floating copy of a shape cell that follows the finger while its photo is dragged to
// another cell: the photo masked to an outline, with an optional outline stroke (dashed
// and moving when dashes are on) and its own opacity.

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ShapeLayerView.h"

#include <memory>

namespace tintora {

class DraggingView : public platform::ui::View {
public:
    using View::View;
    static std::shared_ptr<DraggingView> create(const platform::ui::Rect& frame) {
        return platform::ui::make<DraggingView>(frame);
    }
    std::string className() const override { return "DraggingView"; }

    static constexpr double kOutlineWidth = 1.5;

    std::shared_ptr<platform::ui::ImageView> viewImg;
    platform::graphics::BezierPath path;
    platform::graphics::ImagePtr image;
    platform::ui::Rect rcFrame;
    bool caDashAnimation = false; // the moving-dash animation was made
    bool bShowDash = false;
    platform::graphics::Color strokeColor = platform::graphics::Color(0, 1, 1, 1);
    double flAlpha = 0;

    void setPath(const platform::graphics::BezierPath& p);
    void prepareChild();
    void setImage(const platform::graphics::ImagePtr& img);
    void maskAccordingToPath();
    void enableDash(bool on) { bShowDash = on; }
    void setStrokeColor(const platform::graphics::Color& c) { strokeColor = c; }
    void setAlphaValue(double a) { flAlpha = a; }
    void removeSubLayers();
};

} // namespace tintora
