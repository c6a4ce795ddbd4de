#pragma once
// The picture inside the mask editor's loupe: a square of 2.84 brush sizes around the touch
// point of a texture, drawn upright over the whole view with one drawable pixel per point.

#include "effects/core/BasicDrawer.h"
#include "effects/core/RenderingResources.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform::gpu {
class MetalLayer;
class Texture;
} // namespace platform::gpu

namespace tintora {

class MagnifyingMetalView : public platform::ui::View {
public:
    explicit MagnifyingMetalView(const platform::ui::Rect& frame = {});
    ~MagnifyingMetalView() override;
    std::string className() const override { return "MagnifyingMetalView"; }
    void didCreate() override;

    std::unique_ptr<BasicDrawer> basicDrawer;
    std::vector<float> textureCoordinate;
    std::vector<float> vertexCoordinate;
    std::shared_ptr<platform::gpu::MetalLayer> metalLayer;
    RenderingResources& resources = RenderingResources::shared();

    void setupLayer();
    // Shows the area of `texture` around (x, y); (scaleX, scaleY) turn the point's units into
    // texture coordinates 0..1 and `brushSize` is in the point's units.
    void update(const std::shared_ptr<platform::gpu::Texture>& texture, double x, double y, double scaleX,
                double scaleY, float brushSize);
    void updateCoordinates(double x, double y, double scaleX, double scaleY, float brushSize);

    void setBounds(const platform::ui::Rect& bounds) override;
    void setFrame(const platform::ui::Rect& frame) override;
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
    bool drawsFrameDirectly() const override { return true; }
};

} // namespace tintora
