#pragma once
// A view backed by a GLLayer: whatever a GL context presents into the layer is shown as the
// view's content, stretched over its bounds. The layer's bounds follow the view's; its
// contents scale stays as set (1 unless the owner changes it). The view redraws after each
// present.

#include "platform/gl/GLLayer.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::gl {

class GLView : public ui::View {
public:
    GLView();
    explicit GLView(const graphics::Rect& frame);
    static std::shared_ptr<GLView> create(const graphics::Rect& frame = {}) {
        return ui::make<GLView>(frame);
    }

    std::string className() const override { return "GLView"; }
    void didCreate() override;
    void setFrame(const graphics::Rect& frame) override;
    void setBounds(const graphics::Rect& bounds) override;
    void draw(graphics::DrawingContext& ctx, const graphics::Rect& rect) override;
    bool drawsFrameDirectly() const override { return true; }

    const std::shared_ptr<GLLayer>& glLayer() const { return m_layer; }

private:
    void syncLayerBounds();
    std::shared_ptr<GLLayer> m_layer = GLLayer::create();
};

} // namespace platform::gl
