/*
 * Builds a photo clipped to a path with a stroked outline above it. setPath comes first and
 * rebuilds the image view; maskAccordingToPath comes last, because it reads the colour, dash and
 * alpha settings once, when it runs.
 */
#include "collage/DraggingView.h"

#include <cmath>

namespace tintora {

using namespace platform::ui;

void DraggingView::setPath(const platform::graphics::BezierPath& p) {
    path = p;
    rcFrame = p.bounds();
    prepareChild();
}

void DraggingView::prepareChild() {
    if (viewImg) viewImg->removeFromSuperview();
    viewImg = ImageView::create();
    viewImg->setFrame(rcFrame);
    viewImg->contentMode = ContentMode::ScaleAspectFill;
    viewImg->setImage(image);
    addSubview(viewImg);
    if (bShowDash && !caDashAnimation) caDashAnimation = true;
    // Every setPath returns the colour to cyan, so a custom colour has to be set after it.
    strokeColor = platform::graphics::Color(0, 1, 1, 1);
}

void DraggingView::setImage(const platform::graphics::ImagePtr& img) {
    image = img;
    if (viewImg) viewImg->setImage(img);
}

void DraggingView::maskAccordingToPath() {
    maskPath = path;
    setClipsToBounds(true);
    auto outline = ShapeLayerView::create(Rect(0, 0, bounds().width(), bounds().height()));
    outline->setPath(path);
    outline->setLineWidth(kOutlineWidth);
    outline->setStrokeColor(strokeColor);
    outline->setFillColor(std::nullopt);
    if (bShowDash) {
        outline->setLineJoin(platform::graphics::LineJoin::Round);
        outline->setLineDashPattern({10, 5});
        // One dash period is 10 + 5 = 15, so a phase running from 0 to 15 ends where it began and
        // repeats without a jump.
        auto anim = LayerAnimation::basic("lineDashPhase");
        anim.fromValue = 0.0;
        anim.toValue = 15.0;
        anim.duration = 0.75;
        anim.repeatCount = 10000;
        outline->addAnimation(anim, "linePhase");
    }
    addSubview(outline);
    setAlpha(flAlpha);
}

void DraggingView::removeSubLayers() {
    // Works on a copy, since removal changes the subview list.
    auto subs = subviews();
    for (auto& v : subs)
        if (std::dynamic_pointer_cast<ShapeLayerView>(v)) v->removeFromSuperview();
}

} // namespace tintora
