/*
 * Keeps a mask texture and paints brush dabs into it. A mask starts opaque black; setMask
 * overwrites its contents through a command buffer of its own, while draw only encodes into the
 * caller's buffer, so dabs appear once the caller commits. Both write into the same texture
 * object, so whoever holds maskTexture() sees the changes. The pipeline and the two brush textures
 * are shared by all drawers in the process.
 */
#include "effects/core/MaskDrawer.h"

#include "effects/core/DrawerKinds.h"
#include "effects/core/DrawerPipeline.h"
#include "platform/foundation/Bundle.h"
#include "platform/gpu/BlitCommandEncoder.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"

#include <array>
#include <cmath>

namespace tintora {

namespace gpu = platform::gpu;

namespace {
DrawerPipeline& maskDrawerPipeline() {
    static DrawerPipeline p(drawerKinds::mask);
    return p;
}

const std::shared_ptr<gpu::Texture>& brushTexture(bool smooth) {
    // Both brushes are loaded at the first call, whichever is asked for, and a failed load stays
    // null for the rest of the process.
    static const auto hard = MaskDrawer::loadBrushTexture("brush");
    static const auto soft = MaskDrawer::loadBrushTexture("brush_smooth");
    return smooth ? soft : hard;
}

constexpr std::array<float, 4> kDrawColor = {1, 1, 1, 1};
constexpr std::array<float, 4> kRemoveColor = {0, 0, 0, 1};
} // namespace

std::optional<MaskDrawer::OperationType> MaskDrawer::operationType(int rawValue) {
    if (rawValue == 0) return OperationType::draw;
    if (rawValue == 1) return OperationType::remove;
    return std::nullopt;
}

MaskDrawer::MaskDrawer(bool isSmoothBrush, std::shared_ptr<gpu::Texture> mask)
    : m_isSmoothBrush(isSmoothBrush), m_maskTexture(std::move(mask)) {}

std::shared_ptr<MaskDrawer> MaskDrawer::create(bool isSmoothBrush, double width, double height) {
    // The finite check is needed because comparisons with NaN are false and would let it through
    // to the integer casts. Sizes below 1 would truncate to an empty texture, and the upper bound
    // keeps the casts in range.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > 1e5 ||
        height > 1e5)
        return nullptr;
    auto& res = RenderingResources::shared();
    auto texture = res.makeTargetTexture(static_cast<int>(width), static_cast<int>(height));
    if (!texture) return nullptr;
    // A new texture's contents cannot be relied on; black is also the colour that the remove mode
    // paints, so the mask starts as if fully erased.
    res.clear(texture, {0, 0, 0, 1});
    return std::make_shared<MaskDrawer>(isSmoothBrush, std::move(texture));
}

std::shared_ptr<gpu::Texture> MaskDrawer::loadBrushTexture(const std::string& name) {
    const auto path = platform::foundation::Bundle::main().pathForResource(name, "png");
    if (path.empty()) return nullptr;
    auto decoded = platform::graphics::ImageCodec::decodeFile(path);
    if (!decoded) return nullptr;
    return RenderingResources::shared().makeTexture(decoded.image);
}

void MaskDrawer::setMask(const platform::graphics::ImagePtr& image) {
    m_isMaskEmpty = false;
    if (!image) return;
    auto& res = RenderingResources::shared();
    auto sized = image;
    // The blit below copies texel for texel without scaling, so the sizes have to match first.
    if (image->pixelWidth() != m_maskTexture->width() || image->pixelHeight() != m_maskTexture->height())
        sized =
            platform::graphics::ImageUtils::resize(image, m_maskTexture->width(), m_maskTexture->height());
    auto texture = res.makeTexture(sized);
    if (!texture || !res.commandQueue) return;
    auto cb = res.commandQueue->commandBuffer();
    auto blit = cb ? cb->blitCommandEncoder() : nullptr;
    if (!blit) return;
    blit->copyFromTexture(texture, m_maskTexture);
    blit->endEncoding();
    cb->commit();
}

void MaskDrawer::draw(const std::shared_ptr<gpu::CommandBuffer>& commandBuffer, double x, double y,
                      double scaleX, double scaleY) {
    m_isMaskEmpty = false;
    if (!commandBuffer) return;
    const auto& brush = brushTexture(m_isSmoothBrush);
    if (!brush) return;
    // Turns fractions into clip space, where y points up: (0.25, 0.25) becomes (-0.5, 0.5), left
    // of the centre and above it.
    const float nx = static_cast<float>(2 * x - 1);
    const float ny = static_cast<float>(2 * (1 - y) - 1);
    const Matrix4 m =
        matrixMultiply(matrixMultiply(matrixTranslation(nx, ny, 0),
                                      matrixScale(static_cast<float>(scaleX), static_cast<float>(scaleY), 1)),
                       makeRotationMatrix({0, 0, 0}));
    DrawerPipeline::Pass p;
    p.target = m_maskTexture;
    // Load keeps the dabs already painted; any other action could discard them with each new dab.
    p.loadAction = gpu::LoadAction::Load;
    p.textures = {{0, brush}};
    p.matrix = m;
    // The mode is read for each dab, so a change of mode takes effect from the next dab and leaves
    // earlier ones alone.
    p.fragmentBytes = {
        {0, DrawerPipeline::bytesOf(drawingMode == OperationType::draw ? kDrawColor : kRemoveColor)}};
    p.commandBuffer = commandBuffer;
    maskDrawerPipeline().draw(p);
}

} // namespace tintora
