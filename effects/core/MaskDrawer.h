#pragma once
// The mask texture of the mask editor and the brush that paints into it: each `draw` lays one
// dab of the mode colour (draw: white, remove: black) over the mask in proportion to the brush
// image's coverage. Dabs are encoded into the caller's command buffer and never committed here.

#include "effects/core/RenderingResources.h"

#include <memory>
#include <optional>

namespace platform::gpu {
class CommandBuffer;
class Texture;
} // namespace platform::gpu

namespace tintora {

class MaskDrawer {
public:
    enum class OperationType { draw = 0, remove = 1 };
    // The operation of a raw value; nothing for other values.
    static std::optional<OperationType> operationType(int rawValue);

    // A mask of width x height pixels (truncated), cleared to opaque black. Nothing without a
    // GPU or for sizes that are not finite numbers of at least one pixel.
    static std::shared_ptr<MaskDrawer> create(bool isSmoothBrush, double width, double height);

    OperationType drawingMode = OperationType::draw;
    bool isMaskEmpty() const { return m_isMaskEmpty; }
    bool isSmoothBrush() const { return m_isSmoothBrush; }
    const std::shared_ptr<platform::gpu::Texture>& maskTexture() const { return m_maskTexture; }

    // Replaces the mask with an image of the mask's size (blit copy, committed at once). An image
    // of another size is drawn scaled to the mask's size first; no image leaves the mask as it is.
    void setMask(const platform::graphics::ImagePtr& image);
    // One dab centred at (x, y) (fractions of the mask, origin top-left) with half-size
    // (scaleX, scaleY) (fractions of the mask's width and height).
    void draw(const std::shared_ptr<platform::gpu::CommandBuffer>& commandBuffer, double x, double y,
              double scaleX, double scaleY);

    // The brush texture of the image resource "<name>.png" of the main bundle, or nothing.
    static std::shared_ptr<platform::gpu::Texture> loadBrushTexture(const std::string& name);

    MaskDrawer(bool isSmoothBrush, std::shared_ptr<platform::gpu::Texture> mask);

private:
    bool m_isMaskEmpty = true;
    bool m_isSmoothBrush;
    std::shared_ptr<platform::gpu::Texture> m_maskTexture;
};

} // namespace tintora
