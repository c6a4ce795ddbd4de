#pragma once
// Base view of the effect canvases: a GPU drawing layer whose last presented frame is what the
// view shows. Derived canvases render a frame in `draw()` into the layer's next drawable; the
// base class draws the first frame on the first layout pass.

#include "platform/ui/View.h"

#include <memory>

namespace platform::gpu {
class MetalLayer;
}

namespace tintora {

class BasicRenderingCanvas : public platform::ui::View {
public:
    explicit BasicRenderingCanvas(const platform::ui::Rect& frame = {});
    std::string className() const override { return "BasicRenderingCanvas"; }
    void didCreate() override;

    std::shared_ptr<platform::gpu::MetalLayer> drawingLayer;
    bool isInitialized = false;

    // Configures `drawingLayer`: the shared device, BGRA8Unorm, drawables that can be sampled,
    // the view's bounds, not opaque.
    void setupLayer();
    // Renders one frame; nothing in the base class.
    virtual void draw() {}

    // The size in whole pixels the screen shows the view at: its bounds through the zoom and
    // scale of every view above it, times the screen's scale; never larger than `limit` (the
    // full-size render) nor smaller than 1 x 1. `limit` itself outside a window. Previews
    // render at this size, so a frame costs what the screen shows rather than the photo.
    platform::ui::Size onScreenPixelSize(platform::ui::Size limit) const;
    // Makes the layer's drawables `size` pixels (the layer then keeps that size until the
    // view's bounds or scale change); nothing for an empty size.
    void setDrawableSize(platform::ui::Size size);

    // Whether `drawingLayer` still shows the frame noted by `notePresentedFrame()`: the same
    // layer, and nothing presented to it since. A canvas whose next frame would be that frame
    // again presents nothing.
    bool layerShowsNotedFrame() const;
    // Call after committing a frame that presented to `drawingLayer`.
    void notePresentedFrame();

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void setBounds(const platform::ui::Rect& bounds) override;
    void setFrame(const platform::ui::Rect& frame) override;
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
    bool drawsFrameDirectly() const override { return true; }

private:
    void syncLayerBounds();
    std::weak_ptr<platform::gpu::MetalLayer> m_notedLayer;
    int m_notedPresentedCount = -1;
};

} // namespace tintora
