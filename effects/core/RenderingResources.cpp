#include "effects/core/RenderingResources.h"

#include "effects/core/BasicDrawer.h"
#include "effects/core/ImageInverter.h"
#include "effects/core/StandardQuad.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"
#include "platform/gpu/Buffer.h"
#include "platform/gpu/CommandBuffer.h"
#include "platform/gpu/CommandQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Function.h"
#include "platform/gpu/Library.h"
#include "platform/gpu/RenderCommandEncoder.h"
#include "platform/gpu/RenderPassDescriptor.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureDescriptor.h"

#include <cmath>
#include <cstdint>
#include <mutex>

namespace tintora {

namespace gpu = platform::gpu;

Matrix4 matrixIdentity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

Matrix4 matrixTranslation(float x, float y, float z) {
    Matrix4 m = matrixIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix4 matrixScale(float x, float y, float z) {
    Matrix4 m = matrixIdentity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

Matrix4 makeRotationMatrix(const std::array<float, 3>& angles) {
    const float cx = std::cos(angles[0]), sx = std::sin(angles[0]);
    const float cy = std::cos(angles[1]), sy = std::sin(angles[1]);
    const float cz = std::cos(angles[2]), sz = std::sin(angles[2]);
    const Matrix4 rx = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    const Matrix4 ry = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    const Matrix4 rz = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return matrixMultiply(matrixMultiply(rx, ry), rz);
}

namespace {
// The library compiled ahead until the shared resources are made (then empty for good).
struct LibraryAhead {
    std::mutex mutex;
    bool resourcesMade = false;
    std::shared_ptr<gpu::Library> library;
};
LibraryAhead& libraryAhead() {
    static LibraryAhead ahead;
    return ahead;
}
} // namespace

RenderingResources& RenderingResources::shared() {
    static RenderingResources instance;
    return instance;
}

void RenderingResources::adoptLibraryMadeAhead(std::shared_ptr<gpu::Library> library) {
    auto& ahead = libraryAhead();
    std::lock_guard lock(ahead.mutex);
    if (!ahead.resourcesMade) ahead.library = std::move(library);
}

RenderingResources::RenderingResources() {
    setup();
}

void RenderingResources::setup() {
    // The device first: when it is being made ahead, this waits for that making, and with it
    // for the library the warm-up compiles there.
    device = gpu::Device::createSystemDefault();
    std::shared_ptr<gpu::Library> madeAhead;
    {
        auto& ahead = libraryAhead();
        std::lock_guard lock(ahead.mutex);
        ahead.resourcesMade = true;
        madeAhead = std::move(ahead.library);
    }
    if (!device) return;
    commandQueue = device->newCommandQueue();
    std::string error;
    if (madeAhead) { // made for the one device of the process
        defaultLibrary = std::move(madeAhead);
    } else {
        platform::foundation::trace::Span span("gpu.library.default");
        defaultLibrary = device->newDefaultLibrary(&error);
    }
    if (!error.empty()) platform::foundation::log::error("RenderingResources: shader library: " + error);
    const auto& v = StandardQuad::vertices();
    const auto& t = StandardQuad::textureCoordinates();
    standardVertexBuffer = device->newBuffer(v.data(), v.size() * sizeof(float));
    standardTextureBuffer = device->newBuffer(t.data(), t.size() * sizeof(float));
    if (!defaultLibrary) return;
    standardVertexFunction = defaultLibrary->newFunction("vertex_func");
    standardTransformVertexFunction = defaultLibrary->newFunction("vertex_func_transform");
}

std::shared_ptr<gpu::Texture>
RenderingResources::makeTexture(const platform::graphics::ImagePtr& image) const {
    if (!image || !device || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    // The stored bitmap as it is, at its pixel size (a scale-2 image keeps all its pixels).
    return device->newTexture(image, gpu::TextureUsageShaderRead | gpu::TextureUsageShaderWrite |
                                         gpu::TextureUsageRenderTarget);
}

std::shared_ptr<gpu::Texture> RenderingResources::makeTargetTexture(int width, int height) const {
    if (!device || width < 1 || height < 1) return nullptr;
    return device->newTexture(gpu::TextureDescriptor::texture2D(
        gpu::PixelFormat::BGRA8Unorm, width, height,
        gpu::TextureUsageShaderRead | gpu::TextureUsageShaderWrite | gpu::TextureUsageRenderTarget));
}

void RenderingResources::releaseDriverHeldTextures() const {
    if (!device) return;
    // The software driver records passes into a set of frames that it reuses lowest first, and
    // a frame keeps the textures its passes used referenced until it is reused; frames past the
    // first are reused only while the earlier ones are still being drawn, so after a busy
    // editor (the mask editor's strokes) a later frame can hold a full-size picture for good.
    // Small passes between two targets, each one its own frame, keep the driver busy enough to
    // reuse them all (measured: a few tens of ms, once, as a screen closes).
    constexpr int kDriverFrames = 64, kFrameSide = 64;
    BasicDrawer drawer;
    if (auto a = makeTargetTexture(kFrameSide, kFrameSide), b = makeTargetTexture(kFrameSide, kFrameSide);
        a && b)
        for (int i = 0; i < kDriverFrames; ++i)
            drawer.draw(i % 2 ? a : b, i % 2 ? b : a, nullptr, {}, {}, nullptr, 1.0f);
    // A last render pass: its target and its one sampled texture replace the last editor
    // pass's (the other texture units are unbound with it).
    auto from = makeTargetTexture(1, 1), into = makeTargetTexture(1, 1);
    drawer.draw(from, into, nullptr, {}, {}, nullptr, 1.0f);
    makeImage(into, true);
    // A dispatch: the last kernel's textures and images (the blur's, the mask inversion's).
    std::vector<std::uint8_t> pixel{0, 0, 0, 255};
    ImageInverter().invertOnGpu(platform::graphics::Image::create(1, 1, std::move(pixel)));
}

platform::graphics::ImagePtr RenderingResources::makeImage(const std::shared_ptr<gpu::Texture>& texture,
                                                           bool flush) const {
    if (!texture || texture->pixelFormat() != gpu::PixelFormat::BGRA8Unorm) return nullptr;
    if (flush && commandQueue) {
        auto cb = commandQueue->commandBuffer();
        if (cb) {
            cb->setLabel("Flush CommandBuffer");
            cb->commit();
            cb->waitUntilCompleted();
        }
    }
    const int w = texture->width(), h = texture->height();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    texture->getBytes(bytes.data(), static_cast<std::size_t>(w) * 4, gpu::Region::make2D(0, 0, w, h), 0);
    return platform::graphics::Image::create(w, h, std::move(bytes), 1.0);
}

void RenderingResources::clear(const std::shared_ptr<gpu::Texture>& texture, const std::vector<float>& color,
                               const std::shared_ptr<gpu::CommandBuffer>& commandBuffer) const {
    if (!texture || color.size() < 4) return;
    auto cb = commandBuffer;
    const bool own = !cb;
    if (own) {
        if (!commandQueue) return;
        cb = commandQueue->commandBuffer();
        if (!cb) return;
    }
    cb->setLabel("ClearColor CommandBuffer");
    gpu::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = texture;
    pass.colorAttachments[0].loadAction = gpu::LoadAction::Clear;
    pass.colorAttachments[0].clearColor = {color[0], color[1], color[2], color[3]};
    auto encoder = cb->renderCommandEncoder(pass);
    if (encoder) encoder->endEncoding();
    if (own) cb->commit();
}

} // namespace tintora
